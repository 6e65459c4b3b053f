/*
 * Checks the pure step from connection state, delay, service mode and system brightness to what
 * the tray should show, with no tray or widget involved. A table of cases covers the icon, the
 * tool tip and the connection entry, above all where a delay stops counting as connected. A
 * separate test fixes the whole menu as text.
 */
#include "features/system_tray/model/tray_model.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

struct TrayCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    ConnectionStatus status;
    qint64 delay;
    bool dark;
    QString icon;
    QString toolTip;
    QString connectionLabel;
    bool connectionDisabled;
};

class TrayModelTest : public testing::TestWithParam<TrayCase> {
protected:
    const Translations english;
};

TEST_P(TrayModelTest, IconTooltipAndConnectionEntryFollowTheEffectiveState) {
    const TrayCase& c = GetParam();
    const TrayModel model = TrayModel::build(c.status, c.delay, ServiceMode::proxy, c.dark, english);
    EXPECT_EQ(model.icon, c.icon);
    EXPECT_EQ(model.toolTip, c.toolTip);
    // Asserted rather than expected, since the lines below index into the menu.
    ASSERT_EQ(model.menu.size(), 4u);
    EXPECT_EQ(model.menu[0].key, QStringLiteral("connection"));
    EXPECT_EQ(model.menu[0].label, c.connectionLabel);
    EXPECT_EQ(model.menu[0].disabled, c.connectionDisabled);
}

const QString connected = QStringLiteral("assets/images/tray_icon_connected.ico");
// Expected while a change is under way, despite the file's name. The disconnected state itself
// uses tray_icon.ico on a dark system and tray_icon_dark.ico on a light one.
const QString busy = QStringLiteral("assets/images/tray_icon_disconnected.ico");

// Connected alone is not enough: only a delay from 1 to 64999 gives the connected icon and
// "Disconnect". With 0, -1 or 65000 the model looks the same as Connecting, disabled entry
// included. Disconnecting ignores its delay of 300.
INSTANTIATE_TEST_SUITE_P(
    States, TrayModelTest,
    testing::Values(
        TrayCase{"disconnectedDark", Disconnected{}, 0, true, "assets/images/tray_icon.ico", "Zel VPN - Tap to connect",
                 "Connect", false},
        TrayCase{"disconnectedLight", Disconnected{}, 0, false, "assets/images/tray_icon_dark.ico",
                 "Zel VPN - Tap to connect", "Connect", false},
        TrayCase{"connecting", Connecting{}, 0, true, busy, "Zel VPN - Connecting...", "Connecting...", true},
        TrayCase{"disconnecting", Disconnecting{}, 300, false, busy, "Zel VPN - Disconnecting...", "Disconnecting...",
                 true},
        TrayCase{"connectedWithoutDelay", Connected{}, 0, true, busy, "Zel VPN - Connecting...", "Connecting...", true},
        TrayCase{"connectedOneMillisecond", Connected{}, 1, false, connected, "Zel VPN - Connected : 1ms\"",
                 "Disconnect", false},
        TrayCase{"connected120", Connected{}, 120, true, connected, "Zel VPN - Connected : 120ms\"", "Disconnect",
                 false},
        TrayCase{"connected64999", Connected{}, 64999, true, connected, "Zel VPN - Connected : 64999ms\"", "Disconnect",
                 false},
        TrayCase{"connected65000", Connected{}, 65000, false, busy, "Zel VPN - Connecting...", "Connecting...", true},
        TrayCase{"connectedNegative", Connected{}, -1, true, busy, "Zel VPN - Connecting...", "Connecting...", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrayMenuTest, TheMenuHoldsTheServiceModesWithTheCurrentOneCheckedThenASeparatorAndQuit) {
    const Translations english;
    const TrayModel model = TrayModel::build(Disconnected{}, 0, ServiceMode::tun, true, english);
    QStringList lines;
    // The text of the sub-menu spans four lines, itself and its three modes, so the four entries
    // give seven lines once joined.
    for (const TrayMenuEntry& entry : model.menu)
        lines << textOf(entry);
    EXPECT_EQ(lines.join(u'\n'), QStringLiteral("normal [connection] \"Connect\"\n"
                                                "submenu \"Service mode\"\n"
                                                "  checkbox [proxy] \"Proxy service only\"\n"
                                                "  checkbox [systemProxy] \"Set system proxy\"\n"
                                                "  checkbox [tun] \"VPN\" (checked)\n"
                                                "separator (disabled)\n"
                                                "normal [quit] \"Quit\""));
    EXPECT_EQ(model.menu[1].icon, QStringLiteral("assets/images/tray_icon.ico"));
}

} // namespace
} // namespace zelno
