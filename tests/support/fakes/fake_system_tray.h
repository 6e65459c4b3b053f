#pragma once

#include "platform/system_appearance_port.h"
#include "platform/system_tray_port.h"

#include <QStringList>

namespace zelno::test {

// A tray that keeps what it was given; the test presses the icon and clicks entries through `events`.
class FakeSystemTray final : public SystemTrayPort {
public:
    bool isAvailable() const override { return available; }
    void setEventListener(TrayEvents trayEvents) override { events = std::move(trayEvents); }
    void setIcon(const QString& iconFile) override {
        icon = iconFile;
        ++setUps;
    }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setContextMenu(const std::vector<TrayMenuEntry>& entries) override { menu = entries; }
    void destroy() override { destroyed = true; }

    bool available = true;
    bool destroyed = false;
    int setUps = 0;
    QString icon;
    QString toolTip;
    std::vector<TrayMenuEntry> menu;
    TrayEvents events;
};

class FakeSystemAppearance final : public SystemAppearancePort {
public:
    bool isDark() const override { return dark; }
    bool dark = true;
};

} // namespace zelno::test
