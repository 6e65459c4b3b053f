#include "core/localization/translations.h"
#include "features/connection/model/connection_failure.h"
#include "features/connection/model/connection_status.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

ConnectionFailure unexpectedWith(std::exception_ptr error, QString stackTrace = {}) {
    UnexpectedConnectionFailure failure;
    failure.error = std::move(error);
    failure.stackTrace = std::move(stackTrace);
    return failure;
}

ConfigOptionFailure optionFailure() {
    return ConfigOptionUnexpectedFailure{{std::make_exception_ptr(QStringLiteral("bad override"))}};
}

struct FailureCase {
    const char* name;
    ConnectionFailure failure;
    QString text;
    ErrorPair presented;
};

void PrintTo(const FailureCase& value, std::ostream* out) {
    *out << value.name;
}

class ConnectionFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ConnectionFailureTest, TextFormAndPresentation) {
    const Translations t;
    EXPECT_EQ(textOf(GetParam().failure), GetParam().text);
    EXPECT_EQ(present(GetParam().failure, t), GetParam().presented);
}

const QString missingWarpMessage = QStringLiteral(
    "The selected profile uses the WARP feature; to use this feature, the WARP license must be agreed to");
const QString missingPsiphonMessage = QStringLiteral(
    "The selected profile uses the Psiphon feature; to use this feature, the Psiphon license must be agreed to");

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

TEST(ConnectionFailureEquality, UnexpectedFailuresCompareTheirErrorsByValue) {
    const auto list = [] { return std::make_exception_ptr(QStringLiteral("[a, b]")); };
    EXPECT_EQ(unexpectedWith(list()), unexpectedWith(list()));
    EXPECT_EQ(std::hash<ConnectionFailure>()(unexpectedWith(list())),
              std::hash<ConnectionFailure>()(unexpectedWith(list())));
    EXPECT_NE(unexpectedWith(list()), unexpectedWith(list(), QStringLiteral("#1")));
    EXPECT_NE(unexpectedWith(list()), unexpectedWith(std::make_exception_ptr(QStringLiteral("[a]"))));
    EXPECT_EQ(ConnectionFailure(MissingWarpLicense{}), ConnectionFailure(MissingWarpLicense{}));
    EXPECT_NE(ConnectionFailure(MissingWarpLicense{}), ConnectionFailure(MissingPsiphonLicense{}));
}

TEST(ConnectionFailureConversion, CoreFailuresKeepTheirCase) {
    EXPECT_EQ(toConnectionFailure(InvalidConfig{QStringLiteral("x")}), ConnectionFailure(InvalidConfig{"x"}));
    EXPECT_EQ(
        textOf(toConnectionFailure(UnexpectedConnectionFailure::withText(QStringLiteral("failed to start core")))),
        QStringLiteral("ConnectionFailure.unexpected(error: failed to start core, stackTrace: null)"));
}

struct StatusCase {
    const char* name;
    ConnectionStatus status;
    QString text;
    QString label;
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
    const ConnectionStatus a = Disconnected{InvalidConfig{QStringLiteral("x")}};
    const ConnectionStatus b = Disconnected{InvalidConfig{QStringLiteral("x")}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ConnectionStatus>()(a), std::hash<ConnectionStatus>()(b));
    EXPECT_NE(a, ConnectionStatus(Disconnected{}));
    EXPECT_EQ(ConnectionStatus(Connected{}), ConnectionStatus(Connected{}));
}

} // namespace
} // namespace zelno
