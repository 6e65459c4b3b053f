/*
 * Checks two mappings behind the connect button: from a connection value and a delay to the full
 * button state, and from an active proxy value to the delay used there. The first is table-driven,
 * with one parameterized test per row comparing the whole state in one go. The second passes
 * values with and without a carried previous value to activeProxyDelayOf. Both treat 0 as "no
 * delay known", which the button table maps to the same state as a timeout.
 */
#include "core/localization/translations.h"
#include "features/home/model/connect_button_state.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

using Connection = AsyncValue<ConnectionStatus>;

// One table row. The name serves both as the first field to read in the table and as the text
// printed for the parameter.
struct ButtonCase {
    const char* name;
    Connection connection;
    int delayMs;
    ConnectButtonState expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ButtonCase. With it a failing row shows its name instead of a dump of bytes.
void PrintTo(const ButtonCase& value, std::ostream* out) {
    *out << value.name;
}

class ConnectButtonStateTest : public testing::TestWithParam<ButtonCase> {};

// The default-constructed Translations supply the English labels that the expected states spell
// out.
TEST_P(ConnectButtonStateTest, LookLabelEnabledAndTap) {
    const Translations t;
    EXPECT_EQ(connectButtonStateOf(GetParam().connection, GetParam().delayMs, t), GetParam().expected);
}

const Connection connected = Connection::data(Connected{});
const ConnectButtonState connectedButton{VpnState::connected, "Connected", true, ConnectButtonTap::disconnect};
// Connected, but with a delay outside 1 to 64999: it looks like connecting, yet stays enabled so
// that a tap can still disconnect.
const ConnectButtonState untestedButton{VpnState::connecting, "Connecting...", true, ConnectButtonTap::disconnect};
const ConnectButtonState tapToConnect{VpnState::disconnected, "Tap to connect", true, ConnectButtonTap::connect};
// Never without a label: a failed connect leaves the core stopped, and a value still loading is on its way.
const ConnectButtonState failedButton{VpnState::disconnected, "Tap to connect", true, ConnectButtonTap::connect};
// Look and label equal untestedButton; only the enabled flag and the tap differ, so a comparison
// of the look alone would not tell the two apart.
const ConnectButtonState busyButton{VpnState::connecting, "Connecting...", false, ConnectButtonTap::none};

// The delay rows sit on both sides of each limit: 0 and 65000 give untestedButton, 1 and 64999
// give connectedButton. The rows that carry a previous connected value show that an error or a
// loading state wins over it, even with a usable delay of 120.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectButtonStateTest,
    testing::Values(
        ButtonCase{"ConnectedUntested", connected, 0, untestedButton},
        ButtonCase{"ConnectedNegativeDelay", connected, -1, untestedButton},
        ButtonCase{"ConnectedFirstWorkingDelay", connected, 1, connectedButton},
        ButtonCase{"ConnectedJustAboveFirst", connected, 2, connectedButton},
        ButtonCase{"ConnectedJustBelowLast", connected, 64998, connectedButton},
        ButtonCase{"ConnectedLastWorkingDelay", connected, 64999, connectedButton},
        ButtonCase{"ConnectedTimedOut", connected, 65000, untestedButton},
        ButtonCase{"ConnectedBeyondTimeout", connected, 65001, untestedButton},
        ButtonCase{"Disconnected", Connection::data(Disconnected{}), 120, tapToConnect},
        ButtonCase{"DisconnectedWithFailure", Connection::data(Disconnected{ConnectionFailure{MissingWarpLicense{}}}),
                   0, tapToConnect},
        ButtonCase{"Error", Connection::error(QStringLiteral("core gone")), 120, failedButton},
        ButtonCase{"ErrorCarryingConnected", Connection::error(QStringLiteral("core gone")).withPrevious(connected),
                   120, failedButton},
        ButtonCase{"Connecting",
                   Connection::data(Connecting{}),
                   120,
                   {VpnState::connecting, "Connecting...", false, ConnectButtonTap::none}},
        ButtonCase{"Disconnecting",
                   Connection::data(Disconnecting{}),
                   120,
                   {VpnState::connecting, "Disconnecting...", false, ConnectButtonTap::none}},
        ButtonCase{"Loading", Connection::loading(), 120, busyButton},
        ButtonCase{"LoadingCarryingConnected", Connection::loading().withPrevious(connected), 120, busyButton}));

qcore::OutboundInfo outboundWithDelay(int delayMs) {
    qcore::OutboundInfo outbound;
    outbound.set_urltestdelay(delayMs);
    return outbound;
}

// A carried value counts as much as a current one here, unlike in the button table, where a
// carried connection is ignored.
TEST(ActiveProxyDelayTest, TakesTheCurrentOrCarriedDelayAndZeroWithout) {
    using ActiveProxy = AsyncValue<qcore::OutboundInfo>;
    // The 80 set here must come back unchanged through data, loading and error; without a previous
    // value the last two give 0.
    const ActiveProxy measured = ActiveProxy::data(outboundWithDelay(80));
    EXPECT_EQ(activeProxyDelayOf(measured), 80);
    EXPECT_EQ(activeProxyDelayOf(ActiveProxy::loading().withPrevious(measured)), 80);
    EXPECT_EQ(activeProxyDelayOf(ActiveProxy::error(QStringLiteral("gone")).withPrevious(measured)), 80);
    EXPECT_EQ(activeProxyDelayOf(ActiveProxy::error(QStringLiteral("service not running"))), 0);
    EXPECT_EQ(activeProxyDelayOf(ActiveProxy::loading()), 0);
}

} // namespace
} // namespace zelno
