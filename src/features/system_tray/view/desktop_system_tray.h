#pragma once

#include "features/system_tray/data/system_tray_port.h"

#include <QSystemTrayIcon>

namespace zelno {

// The tray icon of the desktop.
class DesktopSystemTray final : public SystemTrayPort {
public:
    DesktopSystemTray();

    bool isAvailable() const override;
    void show(const QString& toolTip, std::function<void()> onActivated) override;

private:
    QSystemTrayIcon m_icon;
    std::function<void()> m_onActivated;
};

} // namespace zelno
