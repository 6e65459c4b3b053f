#pragma once

#include "platform/system_tray_port.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

namespace zelno {

// The tray icon of the desktop with its context menu, drawn from the tray's model.
class DesktopSystemTray final : public SystemTrayPort {
public:
    DesktopSystemTray();
    ~DesktopSystemTray() override;

    bool isAvailable() const override;
    void setEventListener(TrayEvents events) override;
    void setIcon(const QString& icon) override;
    void setToolTip(const QString& toolTip) override;
    void setContextMenu(const std::vector<TrayMenuEntry>& menu) override;
    void destroy() override;

    QMenu* menu() const { return m_menu.get(); }
    QSystemTrayIcon* trayIcon() const { return m_icon.get(); }
    // The picture for one of the tray's icon files.
    static QIcon iconFor(const QString& icon);
    // The picture for an icon file beside a menu entry whose text has the colour `text`.
    static QIcon menuIconFor(const QString& icon, const QColor& text);

private:
    void fill(QMenu& menu, const std::vector<TrayMenuEntry>& entries);

    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    TrayEvents m_events;
};

} // namespace zelno
