#pragma once

#include "platform/tray_menu_entry.h"
#include "state/required_override.h"

#include <functional>
#include <memory>
#include <vector>

namespace zelno {

// What the user did with the tray icon.
struct TrayEvents {
    // The icon was pressed with the primary button.
    std::function<void()> onPrimaryPress;
    // A menu entry with a key was clicked.
    std::function<void(const QString& key)> onMenuItemClick;
};

// The desktop's tray icon. The context menu opens on the secondary button by itself.
class SystemTrayPort {
public:
    virtual ~SystemTrayPort() = default;

    // Whether this desktop shows tray icons at all.
    virtual bool isAvailable() const = 0;
    virtual void setEventListener(TrayEvents events) = 0;
    // The icon by its file name (see TrayModel); puts the icon in the tray when it is not there yet.
    virtual void setIcon(const QString& icon) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    virtual void setContextMenu(const std::vector<TrayMenuEntry>& menu) = 0;
    // Takes the icon out of the tray for good.
    virtual void destroy() = 0;
};

// The app root overrides it with the desktop's tray, tests with a fake.
inline const RequiredOverride<std::shared_ptr<SystemTrayPort>> systemTrayPortProvider("systemTrayPortProvider");

} // namespace zelno
