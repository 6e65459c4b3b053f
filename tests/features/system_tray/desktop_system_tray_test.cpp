/*
 * Puts tray models built from chosen connection states into a real tray object and reads back the
 * Qt menu, tool tip and icons that result. The fixture's show() is the way in: it builds a model
 * and hands its icon, tool tip and menu to the tray, after which describe() flattens the menu to
 * text and action() finds one entry by its key. Both read the tray's current menu, so show() has
 * to run before them. The screenshot test asserts nothing and only writes pictures.
 */
#include "core/localization/translations.h"
#include "features/system_tray/model/tray_model.h"
#include "features/system_tray/view/desktop_system_tray.h"
#include "test_support.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

namespace zelno {
namespace {

// "<text> [key] (checked, disabled)" per action, sub-menu actions indented, "---" for a separator.
QStringList describe(const QMenu& menu, const QString& indent = {}) {
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines << indent + QStringLiteral("---");
            continue;
        }
        QString line = indent + action->text();
        // Entries without a key, such as the one that opens the sub-menu, get no brackets, so the
        // expected text also shows which entries can report a click.
        if (action->data().isValid())
            line += QStringLiteral(" [") + action->data().toString() + u']';
        QStringList flags;
        if (action->isChecked())
            flags << QStringLiteral("checked");
        if (!action->isEnabled())
            flags << QStringLiteral("disabled");
        if (!flags.isEmpty())
            line += QStringLiteral(" (") + flags.join(QStringLiteral(", ")) + u')';
        lines << line;
        if (const QMenu* child = action->menu())
            lines << describe(*child, indent + QStringLiteral("  "));
    }
    return lines;
}

class DesktopSystemTrayTest : public testing::Test {
protected:
    // The fourth argument, the dark flag, is fixed to true, so no test here sees the choice
    // between the dark and light system icons through show().
    void show(ConnectionStatus status, qint64 delay, ServiceMode mode) {
        const TrayModel model = TrayModel::build(status, delay, mode, true, english);
        tray.setIcon(model.icon);
        tray.setToolTip(model.toolTip);
        tray.setContextMenu(model.menu);
    }
    // findChildren also walks into child objects, which is how the keys inside the sub-menu are
    // found. The callers use the result unchecked, so the key must belong to the menu shown last.
    QAction* action(const QString& key) {
        for (QAction* found : tray.menu()->findChildren<QAction*>())
            if (found->data().toString() == key)
                return found;
        return nullptr;
    }

    const Translations english;
    DesktopSystemTray tray;
};

TEST_F(DesktopSystemTrayTest, TheMenuShowsTheModelAndAChangedModelReplacesIt) {
    show(Connected{}, 120, ServiceMode::systemProxy);
    EXPECT_EQ(describe(*tray.menu()), (QStringList{
                                          "Disconnect [connection]",
                                          "Service mode",
                                          "  Proxy service only [proxy]",
                                          "  Set system proxy [systemProxy] (checked)",
                                          "  VPN [tun]",
                                          "---",
                                          "Quit [quit]",
                                      }));
    EXPECT_EQ(tray.trayIcon()->toolTip(), QStringLiteral("Zel VPN - Connected : 120ms\""));

    show(Connecting{}, 0, ServiceMode::tun);
    EXPECT_EQ(describe(*tray.menu()).first(), QStringLiteral("Connecting... [connection] (disabled)"));
    EXPECT_EQ(describe(*tray.menu())[4], QStringLiteral("  VPN [tun] (checked)"));
    // Only top-level actions count here: connection, sub-menu, separator and quit. Had the second
    // model been appended to the first, there would be eight.
    EXPECT_EQ(tray.menu()->actions().size(), 4);
}

TEST_F(DesktopSystemTrayTest, EntriesReportTheirKeyAndTheIconItsPrimaryPress) {
    QStringList clicked;
    int presses = 0;
    tray.setEventListener(
        {.onPrimaryPress = [&] { ++presses; }, .onMenuItemClick = [&](const QString& key) { clicked << key; }});
    // Disconnected keeps the connection entry enabled; while connecting it would be disabled.
    show(Disconnected{}, 0, ServiceMode::proxy);
    action(QStringLiteral("connection"))->trigger();
    action(QStringLiteral("tun"))->trigger();
    action(QStringLiteral("quit"))->trigger();
    EXPECT_EQ(clicked, (QStringList{"connection", "tun", "quit"}));

    // Qt's signals are public, so the test can emit the icon's activation itself. Trigger counts
    // as the primary press and Context does not, which leaves one press from two activations.
    emit tray.trayIcon()->activated(QSystemTrayIcon::Trigger);
    emit tray.trayIcon()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(presses, 1);
}

TEST_F(DesktopSystemTrayTest, EveryIconFileHasItsOwnPicture) {
    const QStringList files{TrayModel::connectedIcon, TrayModel::busyIcon, TrayModel::darkSystemIcon,
                            TrayModel::lightSystemIcon};
    QList<QImage> pictures;
    for (const QString& file : files) {
        const QImage picture = DesktopSystemTray::iconFor(file).pixmap(32).toImage();
        // Each picture is compared by its pixels with those before it, 0 + 1 + 2 + 3 = 6 pairs for
        // the four files, so one file copied over another is caught.
        EXPECT_FALSE(pictures.contains(picture)) << file.toStdString();
        pictures << picture;
    }
}

TEST_F(DesktopSystemTrayTest, DestroyingTakesTheIconAway) {
    show(Disconnected{}, 0, ServiceMode::proxy);
    tray.destroy();
    EXPECT_EQ(tray.trayIcon(), nullptr);
    EXPECT_EQ(tray.menu(), nullptr);
    // A second destroy() must do no harm, although the icon and the menu are already gone.
    tray.destroy();
}

// Pictures of the menu for looking at, written only when ZELNO_SHOTS_DIR names a folder.
TEST_F(DesktopSystemTrayTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    AppTheme::registerFontFamilies();
    const AppTheme theme(AppThemeMode::system, AppTheme::fontFamilyFor(AppLocale::en));
    for (const bool dark : {true, false}) {
        AppTheme::apply(*qApp, dark ? theme.darkTheme() : theme.lightTheme());
        show(Connected{}, 120, ServiceMode::systemProxy);
        const QString name = dark ? QStringLiteral("dark") : QStringLiteral("light");
        tray.menu()->popup(QPoint(40, 40));
        QMenu* modes = tray.menu()->actions().at(1)->menu();
        // popup() returns at once, unlike exec(), so both menus can be open together. The modes
        // open to the right of the main menu: one 200 pixels wide puts them at x = 240.
        modes->popup(QPoint(40 + tray.menu()->width(), 40));
        // The condition never holds, so this waits out its 200 ms before the menus are grabbed.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
        tray.menu()->grab().save(QDir(folder).filePath(QStringLiteral("tray-menu-%1.png").arg(name)));
        modes->grab().save(QDir(folder).filePath(QStringLiteral("tray-modes-%1.png").arg(name)));
        modes->hide();
        tray.menu()->hide();
        // Four cells of 40 pixels, each with a 32 pixel icon and a margin of 4: the icons start at
        // x = 4, 44, 84 and 124, and the last ends at 156 of 160.
        QImage icons(4 * 40, 40, QImage::Format_ARGB32);
        icons.fill(dark ? QColor(0x1C, 0x1C, 0x1C) : QColor(0xF5, 0xF5, 0xF5));
        QPainter painter(&icons);
        int x = 4;
        for (const QString& file :
             {TrayModel::connectedIcon, TrayModel::busyIcon, TrayModel::darkSystemIcon, TrayModel::lightSystemIcon}) {
            painter.drawPixmap(x, 4, DesktopSystemTray::iconFor(file).pixmap(32));
            x += 40;
        }
        // Painting has to end before the image is saved.
        painter.end();
        icons.save(QDir(folder).filePath(QStringLiteral("tray-icons-%1.png").arg(name)));
    }
}

} // namespace
} // namespace zelno
