#include "features/system_tray/view/desktop_system_tray.h"

#include <QApplication>
#include <QStyle>

namespace zelno {

DesktopSystemTray::DesktopSystemTray() {
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_onActivated)
            m_onActivated();
    });
}

bool DesktopSystemTray::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void DesktopSystemTray::show(const QString& toolTip, std::function<void()> onActivated) {
    m_onActivated = std::move(onActivated);
    m_icon.setIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    m_icon.setToolTip(toolTip);
    m_icon.show();
}

} // namespace zelno
