
/*
 * Exercises the core's option checking at two levels. A table of JSON texts goes straight to
 * corelib::checkOptions, comparing the error type and message of the refused ones. A second test
 * talks to the server from the fixture and shows that a refused change leaves the earlier options
 * in force.
 */
#include "core_server_fixture.h"
#include "option_check.h"

namespace zelno::test {
namespace {

struct OptionCase {
    std::string name;
    std::string json;
    // EMPTY marks a text that must be accepted; message is then not looked at.
    qcore::MessageType type;
    std::string message;
    friend void PrintTo(const OptionCase& value, std::ostream* out) { *out << value.name; }
};

class OptionCheckTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionCheckTest, AnswersTheCoreRefusal) {
    const auto checked = corelib::checkOptions(GetParam().json);
    if (GetParam().type == qcore::EMPTY) {
        EXPECT_TRUE(checked);
        return;
    }
    // Stops here on an unexpected acceptance, because error() may only be read from a failed
    // result.
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().type, GetParam().type);
    EXPECT_EQ(checked.error().message, GetParam().message);
}

// The port rows sit on both sides of the limit: 65535 passes, 65536 fails. The InvalidJson text is
// 32 bytes long and lacks its closing brace, hence the error at byte 33.
INSTANTIATE_TEST_SUITE_P(
    Records, OptionCheckTest,
    ::testing::Values(OptionCase{"Valid", R"({"mixed-port":65535,"enable-tun":false,"route-rule":{},"future-key":[1]})",
                                 qcore::EMPTY, ""},
                      OptionCase{"EmptyObject", "{}", qcore::EMPTY, ""},
                      OptionCase{"InvalidJson", R"({"lan-sharing-password":"s3cret")", qcore::ERROR_PARSING_CONFIG,
                                 "invalid options JSON at byte 33"},
                      OptionCase{"NotAnObject", "[1,2]", qcore::ERROR_PARSING_CONFIG, "options are not a JSON object"},
                      OptionCase{"PortOutOfRange", R"({"mixed-port":65536})", qcore::ERROR_BUILDING_CONFIG,
                                 "option \"mixed-port\" must be a port from 1 to 65535"},
                      OptionCase{"SecretOfWrongKind", R"({"lan-sharing-password":12345})", qcore::ERROR_BUILDING_CONFIG,
                                 "option \"lan-sharing-password\" must be a text"},
                      OptionCase{"FlagAsText", R"({"enable-tun":"true"})", qcore::ERROR_BUILDING_CONFIG,
                                 "option \"enable-tun\" must be true or false"},
                      OptionCase{"RulesNotAnObject", R"({"route-rule":[]})", qcore::ERROR_BUILDING_CONFIG,
                                 "option \"route-rule\" must be an object"}),
    [](const auto& info) { return info.param.name; });

using ChangeOptionsTest = CoreServerFixture;

TEST_F(ChangeOptionsTest, RefusedOptionsAreAnsweredAndKeepThePreviousOnes) {
    qcore::ChangeQuorvelSettingsRequest request;
    qcore::CoreInfoResponse response;
    request.set_quorvelsettingsjson(R"({"log-level":"info"})");
    ASSERT_TRUE(core->ChangeQuorvelSettings(context().get(), request, &response).ok());
    EXPECT_EQ(response.messagetype(), qcore::EMPTY);

    request.set_quorvelsettingsjson("not json");
    // The call itself still succeeds; the refusal travels in messagetype.
    ASSERT_TRUE(core->ChangeQuorvelSettings(context().get(), request, &response).ok());
    EXPECT_EQ(response.messagetype(), qcore::ERROR_PARSING_CONFIG);
    EXPECT_EQ(response.corestate(), qcore::STOPPED);

    // Parse returns the full configuration, where the kept "info" level becomes visible.
    qcore::ParseRequest parse;
    parse.set_configpath(write("config.json", kTwoProxies));
    qcore::ParseResponse full;
    ASSERT_TRUE(core->Parse(context().get(), parse, &full).ok());
    EXPECT_THAT(full.content(), ::testing::HasSubstr(R"("level": "info")"));
}

} // namespace
} // namespace zelno::test
