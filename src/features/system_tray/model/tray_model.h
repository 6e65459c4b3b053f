#pragma once

#include "core/localization/translations.h"
#include "features/connection/model/connection_status.h"
#include "platform/tray_menu_entry.h"
#include "singbox/model/service_mode.h"

#include <vector>

namespace zelno {

// Everything the tray shows for one connection state: the icon file, the tooltip and the context menu.
struct TrayModel {
    static inline const QString connectedIcon = QStringLiteral("assets/images/tray_icon_connected.ico");
    static inline const QString busyIcon = QStringLiteral("assets/images/tray_icon_disconnected.ico");
    static inline const QString darkSystemIcon = QStringLiteral("assets/images/tray_icon.ico");
    static inline const QString lightSystemIcon = QStringLiteral("assets/images/tray_icon_dark.ico");

    QString icon;
    QString toolTip;
    std::vector<TrayMenuEntry> menu;

    // Connected with no usable delay yet (below 1 ms or above 64999 ms) counts as connecting.
    static ConnectionStatus effectiveStatus(const ConnectionStatus& status, qint64 delay);
    static TrayModel build(const ConnectionStatus& status, qint64 delay, ServiceMode serviceMode, bool systemIsDark,
                           const Translations& texts);

    bool operator==(const TrayModel&) const = default;
};

} // namespace zelno
