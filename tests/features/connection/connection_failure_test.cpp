/*
 * Pins down the texts given for connection failures and statuses, how these compare and hash, and
 * which service an engine cannot reach for a set of options. A failure has two forms: textOf keeps
 * the whole wording, which a status then nests in its own text, while present makes a title and a
 * message for the user, with the core's protocol names taken out. unreachedService names a service
 * of the same type that an EngineCannotReach failure carries. Each table runs one parameterised
 * test, with test names taken from the name field of the cases.
 */
#include "core/localization/translations.h"
#include "default_option_record.h"
#include "features/connection/model/connection_failure.h"
#include "features/connection/model/connection_status.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

// Fills in the fields one by one, since the tables need a single expression. Left out, stackTrace
// is a null QString, which the text form writes as null.
ConnectionFailure unexpectedWith(std::exception_ptr error, QString stackTrace = {}) {
    UnexpectedConnectionFailure failure;
    failure.error = std::move(error);
    failure.stackTrace = std::move(stackTrace);
    return failure;
}

// The inner failure for InvalidConfigOption; its own text form is nested in the outer one, which
// is why that text ends in two closing brackets.
ConfigOptionFailure optionFailure() {
    return ConfigOptionUnexpectedFailure{{std::make_exception_ptr(QStringLiteral("bad override"))}};
}

struct FailureCase {
    const char* name;
    ConnectionFailure failure;
    QString text;
    // The title comes first; a message follows only for some failures. InvalidConfigOption shows
    // none, even when it holds a message such as m, which appears in the text form alone.
    ErrorPair presented;
};

void PrintTo(const FailureCase& value, std::ostream* out) {
    *out << value.name;
}

// Serves two tables. Cases goes through kinds of failure with simple contents; PlainWords feeds in
// the wording of the core and checks how much of it reaches the user.
class ConnectionFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ConnectionFailureTest, TextFormAndPresentation) {
    const Translations t;
    // The text form keeps the core's words whole, protocol names included, so it still shows where
    // a refusal came from.
    EXPECT_EQ(textOf(GetParam().failure), GetParam().text);
    // Call names and upper-case codes in front are cut from the message: "startFailed - failed to
    // start core ERROR_BUILDING_CONFIG no outbound can be served" leaves "no outbound can be
    // served". Not every upper-case word is a code, so "TLS handshake failed" stays whole. If the
    // cut would leave nothing, as with "startService - ", the original text stays. A text that
    // then begins with "no outbound the engine can serve" gets its own title and a sentence with
    // the bracketed protocol; the same words behind "the unblocker chain's profile:" do not.
    EXPECT_EQ(present(GetParam().failure, t), GetParam().presented);
}

const QString missingWarpMessage = QStringLiteral(
    "The selected profile uses the WARP feature; to use this feature, the WARP license must be agreed to");
const QString missingPsiphonMessage = QStringLiteral(
    "The selected profile uses the Psiphon feature; to use this feature, the Psiphon license must be agreed to");

// The last argument turns the name field into the test's name, so names must be unique within a
// table and hold only letters, digits and underscores. The prefixes Cases and PlainWords keep the
// two tables apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionFailureTest,
    testing::Values(FailureCase{"UnexpectedWithoutError",
                                UnexpectedConnectionFailure{},
                                "ConnectionFailure.unexpected(error: null, stackTrace: null)",
                                {"Unexpected failure"}},
                    FailureCase{"UnexpectedWithText",
                                unexpectedWith(std::make_exception_ptr(QStringLiteral("core is gone")), "#0"),
                                "ConnectionFailure.unexpected(error: core is gone, stackTrace: #0)",
                                {"Unexpected failure", QStringLiteral("core is gone")}},
                    FailureCase{"VpnPermission",
                                MissingVpnPermission{QStringLiteral("denied")},
                                "ConnectionFailure.missingVpnPermission(message: denied)",
                                {"Missing VPN permission", QStringLiteral("denied")}},
                    FailureCase{"NotificationPermission",
                                MissingNotificationPermission{},
                                "ConnectionFailure.missingNotificationPermission(message: null)",
                                {"Missing notification permission"}},
                    FailureCase{"InvalidConfigOptionWithFailure",
                                InvalidConfigOption{std::nullopt, optionFailure()},
                                "ConnectionFailure.invalidConfigOption(message: null, configOptionFailure: "
                                "ConfigOptionFailure.unexpected(error: bad override, stackTrace: null))",
                                {"Unexpected error"}},
                    FailureCase{"InvalidConfigOptionBare",
                                InvalidConfigOption{QStringLiteral("m"), std::nullopt},
                                "ConnectionFailure.invalidConfigOption(message: m, configOptionFailure: null)",
                                {"Unexpected error"}},
                    FailureCase{"InvalidConfig",
                                InvalidConfig{QStringLiteral("no outbounds")},
                                "ConnectionFailure.invalidConfig(message: no outbounds)",
                                {"Invalid configuration", QStringLiteral("no outbounds")}},
                    FailureCase{"WarpLicense",
                                MissingWarpLicense{},
                                "ConnectionFailure.missiingWarpLicense()",
                                {"Warp license required", missingWarpMessage}},
                    FailureCase{"PsiphonLicense",
                                MissingPsiphonLicense{},
                                "ConnectionFailure.missingPsiphonLicense()",
                                {"Psiphon license required", missingPsiphonMessage}}),
    [](const auto& info) { return std::string(info.param.name); });

// The core's refusals in its own words, without the names of the protocol around them; services out of the engine's
// reach in plain sentences.
INSTANTIATE_TEST_SUITE_P(
    PlainWords, ConnectionFailureTest,
    testing::Values(
        FailureCase{"RefusedStart",
                    unexpectedWith(std::make_exception_ptr(
                        QStringLiteral("startFailed - failed to start core ERROR_BUILDING_CONFIG no outbound can be "
                                       "served"))),
                    "ConnectionFailure.unexpected(error: startFailed - failed to start core "
                    "ERROR_BUILDING_CONFIG no outbound can be served, stackTrace: null)",
                    {"Unexpected failure", QStringLiteral("no outbound can be served")}},
        // A profile none of whose servers the engine can serve, at a start and at a restart.
        FailureCase{"NoServedOutboundAtStart",
                    unexpectedWith(std::make_exception_ptr(QStringLiteral(
                        "startFailed - failed to start core ERROR_BUILDING_CONFIG no outbound the engine "
                        "can serve (protocol hysteria2, transport grpc)"))),
                    "ConnectionFailure.unexpected(error: startFailed - failed to start core ERROR_BUILDING_CONFIG no "
                    "outbound the engine can serve (protocol hysteria2, transport grpc), stackTrace: null)",
                    {"None of the profile's servers can be used",
                     QStringLiteral("The engine cannot serve any server of the active profile (protocol hysteria2, "
                                    "transport grpc). Choose another profile, then connect again.")}},
        FailureCase{"NoServedOutboundAtRestart",
                    unexpectedWith(std::make_exception_ptr(
                        QStringLiteral("ERROR_BUILDING_CONFIG no outbound the engine can serve (protocol tuic)"))),
                    "ConnectionFailure.unexpected(error: ERROR_BUILDING_CONFIG no outbound the engine can serve "
                    "(protocol tuic), stackTrace: null)",
                    {"None of the profile's servers can be used",
                     QStringLiteral("The engine cannot serve any server of the active profile (protocol tuic). Choose "
                                    "another profile, then connect again.")}},
        // The chain's profile is not the active one: the core's words stay.
        FailureCase{
            "NoServedOutboundOfTheChain",
            unexpectedWith(std::make_exception_ptr(
                QStringLiteral("ERROR_BUILDING_CONFIG the unblocker chain's profile: no outbound the engine "
                               "can serve (protocol tuic)"))),
            "ConnectionFailure.unexpected(error: ERROR_BUILDING_CONFIG the unblocker chain's profile: no "
            "outbound the engine can serve (protocol tuic), stackTrace: null)",
            {"Unexpected failure",
             QStringLiteral("the unblocker chain's profile: no outbound the engine can serve (protocol tuic)")}},
        FailureCase{"RefusedOptions",
                    unexpectedWith(std::make_exception_ptr(QStringLiteral("ERROR_BUILDING_CONFIG bad dns"))),
                    "ConnectionFailure.unexpected(error: ERROR_BUILDING_CONFIG bad dns, stackTrace: null)",
                    {"Unexpected failure", QStringLiteral("bad dns")}},
        FailureCase{"DeniedStart",
                    MissingVpnPermission{QStringLiteral("failed to start core START_SERVICE denied: no tun")},
                    "ConnectionFailure.missingVpnPermission(message: failed to start core START_SERVICE "
                    "denied: no tun)",
                    {"Missing VPN permission", QStringLiteral("denied: no tun")}},
        FailureCase{"UppercaseWordThatIsNoName",
                    unexpectedWith(std::make_exception_ptr(QStringLiteral("TLS handshake failed"))),
                    "ConnectionFailure.unexpected(error: TLS handshake failed, stackTrace: null)",
                    {"Unexpected failure", QStringLiteral("TLS handshake failed")}},
        FailureCase{"OnlyANameLeft",
                    unexpectedWith(std::make_exception_ptr(QStringLiteral("startService - "))),
                    "ConnectionFailure.unexpected(error: startService - , stackTrace: null)",
                    {"Unexpected failure", QStringLiteral("startService - ")}},
        FailureCase{"VpnModeOutOfReach",
                    EngineCannotReach{EngineService::vpnMode},
                    "ConnectionFailure.engineCannotReach(service: EngineService.vpnMode)",
                    {"VPN mode is not available",
                     QStringLiteral("The engine cannot capture all traffic: VPN mode needs a TUN device, "
                                    "which it cannot open. Choose \"Proxy service only\" or \"Set "
                                    "system proxy\" as the service mode, then connect again.")}},
        FailureCase{"WarpOutOfReach",
                    EngineCannotReach{EngineService::warp},
                    "ConnectionFailure.engineCannotReach(service: EngineService.warp)",
                    {"WARP is not available",
                     QStringLiteral("The engine cannot reach WARP, so the chain cannot go through it. In "
                                    "the chain's mode menu choose \"Profile\" or \"Disable\", then "
                                    "connect again.")}},
        FailureCase{"PsiphonOutOfReach",
                    EngineCannotReach{EngineService::psiphon},
                    "ConnectionFailure.engineCannotReach(service: EngineService.psiphon)",
                    {"Psiphon is not available",
                     QStringLiteral("The engine cannot reach Psiphon, so the chain cannot go through it. "
                                    "In the chain's mode menu choose \"Profile\" or \"Disable\", then "
                                    "connect again.")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionFailureEquality, UnexpectedFailuresCompareTheirErrorsByValue) {
    // Each call makes a new exception_ptr with its own QString, so two results never share an
    // exception object. Comparing the pointers would call them different; the equality below holds
    // only if the stored text is taken out and compared.
    const auto list = [] { return std::make_exception_ptr(QStringLiteral("[a, b]")); };
    EXPECT_EQ(unexpectedWith(list()), unexpectedWith(list()));
    // Equal failures must hash alike, so the hash has to go by the error's text and not by its
    // pointer.
    EXPECT_EQ(std::hash<ConnectionFailure>()(unexpectedWith(list())),
              std::hash<ConnectionFailure>()(unexpectedWith(list())));
    // The same error with another stack trace is another failure, so the trace takes part in the
    // comparison.
    EXPECT_NE(unexpectedWith(list()), unexpectedWith(list(), QStringLiteral("#1")));
    EXPECT_NE(unexpectedWith(list()), unexpectedWith(std::make_exception_ptr(QStringLiteral("[a]"))));
    EXPECT_EQ(ConnectionFailure(MissingWarpLicense{}), ConnectionFailure(MissingWarpLicense{}));
    EXPECT_NE(ConnectionFailure(MissingWarpLicense{}), ConnectionFailure(MissingPsiphonLicense{}));
}

// Conversion must change the type alone: the kind of failure and its contents have to come through
// as they were.
TEST(ConnectionFailureConversion, CoreFailuresKeepTheirCase) {
    EXPECT_EQ(toConnectionFailure(InvalidConfig{QStringLiteral("x")}), ConnectionFailure(InvalidConfig{"x"}));
    // withText puts a plain text where an error goes; converted, it must still print as that error
    // and with no stack trace.
    EXPECT_EQ(
        textOf(toConnectionFailure(UnexpectedConnectionFailure::withText(QStringLiteral("failed to start core")))),
        QStringLiteral("ConnectionFailure.unexpected(error: failed to start core, stackTrace: null)"));
}

struct ReachCase {
    const char* name;
    // Whether the options ask for a TUN device, which is what VPN mode needs.
    bool tun;
    // The chain level in use, or off. It picks which of the two modes below counts.
    ChainStatus chain;
    ChainMode extraSecurityMode;
    ChainMode unblockerMode;
    EngineReach reach;
    // Empty when the engine reaches everything the options ask for.
    std::optional<EngineService> unreached;
};

void PrintTo(const ReachCase& value, std::ostream* out) {
    *out << value.name;
}

class UnreachedServiceTest : public testing::TestWithParam<ReachCase> {};

// Sets the four option fields that the case varies on top of a default record, then asks for the
// first service that is needed but out of reach. VPN mode is looked at before the chain, so one
// service is named even when two are missing.
TEST_P(UnreachedServiceTest, IsVpnModeFirstThenTheModeOfTheLevelInUse) {
    SingboxConfigOption option = test::defaultOptionRecord();
    option.enableTun = GetParam().tun;
    option.chainStatus = GetParam().chain;
    option.extraSecurity.mode = GetParam().extraSecurityMode;
    option.unblocker.mode = GetParam().unblockerMode;
    EXPECT_EQ(unreachedService(option, GetParam().reach), GetParam().unreached);
}

// With no flag set it reaches none of the three services: the table expects vpnMode, warp and
// psiphon each to be reported for it.
constexpr EngineReach kAppsEngine{};
constexpr EngineReach kEverything{.vpnMode = true, .warp = true, .psiphon = true};

// VpnMode needs both a TUN device and WARP for its extra security, and only vpnMode is named. With
// the chain off, the modes warp and psiphon ask for nothing. TheOtherLevelsModeAsksNothing puts
// warp on the level that is not in use and profile on the one that is, so nothing is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreachedServiceTest,
    testing::Values(ReachCase{"ProxyModeWithoutChain", false, ChainStatus::off, ChainMode::warp, ChainMode::psiphon,
                              kAppsEngine, std::nullopt},
                    ReachCase{"VpnMode", true, ChainStatus::extraSecurity, ChainMode::warp, ChainMode::profile,
                              kAppsEngine, EngineService::vpnMode},
                    ReachCase{"WarpForExtraSecurity", false, ChainStatus::extraSecurity, ChainMode::warp,
                              ChainMode::psiphon, kAppsEngine, EngineService::warp},
                    ReachCase{"PsiphonForTheUnblocker", false, ChainStatus::unblocker, ChainMode::warp,
                              ChainMode::psiphon, kAppsEngine, EngineService::psiphon},
                    ReachCase{"TheOtherLevelsModeAsksNothing", false, ChainStatus::unblocker, ChainMode::warp,
                              ChainMode::profile, kAppsEngine, std::nullopt},
                    ReachCase{"AnEngineThatReachesAll", true, ChainStatus::extraSecurity, ChainMode::warp,
                              ChainMode::psiphon, kEverything, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusCase {
    const char* name;
    ConnectionStatus status;
    QString text;
    // Expected from present, the words shown to the user; a failure does not change them, so both
    // disconnected cases say Tap to connect.
    QString label;
    // Expected from format, in upper case; a disconnection with a failure gives CONNECTION
    // FAILURE: and the failure's text form in place of DISCONNECTED, so the reason is kept.
    QString format;
};

void PrintTo(const StatusCase& value, std::ostream* out) {
    *out << value.name;
}

class ConnectionStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(ConnectionStatusTest, TextFormLabelAndLogWord) {
    const Translations t;
    EXPECT_EQ(textOf(GetParam().status), GetParam().text);
    EXPECT_EQ(present(GetParam().status, t), GetParam().label);
    EXPECT_EQ(format(GetParam().status), GetParam().format);
}

// Disconnected is the one status with contents here, so it stands twice: once empty, printed as
// null, and once with a missing permission. The other three print empty brackets.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionStatusTest,
    testing::Values(
        StatusCase{"Disconnected", Disconnected{}, "ConnectionStatus.disconnected(connectionFailure: null)",
                   "Tap to connect", "DISCONNECTED"},
        StatusCase{"DisconnectedWithFailure", Disconnected{MissingVpnPermission{QStringLiteral("denied")}},
                   "ConnectionStatus.disconnected(connectionFailure: "
                   "ConnectionFailure.missingVpnPermission(message: denied))",
                   "Tap to connect", "CONNECTION FAILURE: ConnectionFailure.missingVpnPermission(message: denied)"},
        StatusCase{"Connecting", Connecting{}, "ConnectionStatus.connecting()", "Connecting...", "CONNECTING"},
        StatusCase{"Connected", Connected{}, "ConnectionStatus.connected()", "Connected", "CONNECTED"},
        StatusCase{"Disconnecting", Disconnecting{}, "ConnectionStatus.disconnecting()", "Disconnecting...",
                   "DISCONNECTING"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionStatusEquality, FailuresTakePartAndHashesAgree) {
    // Built separately, so that equality has to come from the nested failure's contents and not
    // from a shared object.
    const ConnectionStatus a = Disconnected{InvalidConfig{QStringLiteral("x")}};
    const ConnectionStatus b = Disconnected{InvalidConfig{QStringLiteral("x")}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ConnectionStatus>()(a), std::hash<ConnectionStatus>()(b));
    // Both are disconnected, but only one has a failure; treating them as equal would hide the
    // failure from code that compares statuses for a change.
    EXPECT_NE(a, ConnectionStatus(Disconnected{}));
    EXPECT_EQ(ConnectionStatus(Connected{}), ConnectionStatus(Connected{}));
}

} // namespace
} // namespace zelno
