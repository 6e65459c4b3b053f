/*
 * Checks how a full configuration is cut down to its proxy entries, and that the details state
 * never prints that content. Each table row pairs an input with the expected text, or with nothing
 * where the reduction has to fail, and one test body compares the two.
 */
#include "features/profile/model/profile_details_state.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

struct ReduceCase {
    const char* name;
    QString configuration;
    // None: the text is not reduced.
    std::optional<QString> content;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ReduceCase. Failures then print the case name instead of raw bytes.
void PrintTo(const ReduceCase& value, std::ostream* out) {
    *out << value.name;
}

class ReduceProfileContentTest : public testing::TestWithParam<ReduceCase> {};

TEST_P(ReduceProfileContentTest, ProxyPartOfTheConfiguration) {
    const auto reduced = reduceProfileContent(GetParam().configuration);
    // Stops the test when just one side has a value, so the expected content is not dereferenced
    // while empty below.
    ASSERT_EQ(reduced.has_value(), GetParam().content.has_value());
    if (reduced) {
        EXPECT_EQ(*reduced, *GetParam().content);
    } else {
        EXPECT_FALSE(reduced.error().contains(u"vless://")) << "the error never quotes the configuration";
    }
}

// In the long case three of fourteen entries survive. The tag alone drops "bypass" and
// "direct-fragment", although their types are proxies, while a direct entry tagged "d2" stays.
// Outbounds of the wrong type count as empty, but endpoints of the wrong type make the whole
// reduction fail; null endpoints do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReduceProfileContentTest,
    testing::Values(
        ReduceCase{"NeitherMember", R"({"log": {"level": "warn"}})", R"({"outbounds": [],"endpoints":[] })"},
        ReduceCase{"GroupsDnsBlockAndDirectLeave",
                   R"({"outbounds": [{"type": "selector", "tag": "select"}, {"type": "urltest", "tag": "auto"},
                                     {"type": "vless", "tag": "bypass"}, {"type": "vless", "tag": "v"},
                                     {"type": "dns", "tag": "dns-out"}, {"type": "block"},
                                     {"type": "direct", "tag": "direct"}, {"type": "trojan"},
                                     {"type": null, "tag": "n"}, {"tag": "untyped"}, "vless://a@b:1", 5,
                                     {"type": "ss", "tag": "direct-fragment"}, {"type": "direct", "tag": "d2"}],
                       "endpoints": [{"type": "wireguard", "tag": "wg", "mtu": 1408}]})",
                   R"({"outbounds": [{"type":"vless","tag":"v"},{"type":"trojan"},{"type":"direct","tag":"d2"}],)"
                   R"("endpoints":[{"type":"wireguard","tag":"wg","mtu":1408}] })"},
        ReduceCase{"MembersKeepTheirOrder", R"({"outbounds": [{"tag": "x", "type": "vless", "port": 443, "r": 1.0}]})",
                   R"({"outbounds": [{"tag":"x","type":"vless","port":443,"r":1.0}],"endpoints":[] })"},
        ReduceCase{"OutboundsNotAListAndNullEndpoints", R"({"outbounds": {"type": "vless"}, "endpoints": null})",
                   R"({"outbounds": [],"endpoints":[] })"},
        ReduceCase{"EndpointsNotAList", R"({"outbounds": [], "endpoints": {"type": "wireguard"}})", std::nullopt},
        ReduceCase{"List", R"(["vless://a@b:1"])", std::nullopt},
        ReduceCase{"Links", "vless://a@b:1#One\nvless://a@c:1#Two", std::nullopt},
        ReduceCase{"Empty", "", std::nullopt}));

TEST(ProfileDetailsStateTest, TextFormCountsTheContentInsteadOfQuotingIt) {
    const ProfileDetailsState state{.profile = LocalProfileEntity{.id = "id", .name = "Mine"},
                                    .configContent = R"({"outbounds": [{"password": "secret"}]})"};
    const QString text = textOf(state);
    EXPECT_TRUE(text.startsWith("ProfileDetailsState(loadingState: AsyncData(value: null), profile: "));
    // The content is 39 characters long including its braces and spaces, so a change to the
    // literal above needs a new number here.
    EXPECT_TRUE(text.endsWith(", configContent: <39 characters>, isDetailsChanged: false)")) << text.toStdString();
    EXPECT_FALSE(text.contains("secret"));
}

} // namespace
} // namespace zelno
