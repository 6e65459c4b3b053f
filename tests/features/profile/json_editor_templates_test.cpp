/*
 * Pins the tables that feed the JSON editor's menus: outbound templates, snippets, starting values
 * for new entries and choice lists. The JSON compared is ordered_json, which keeps members as
 * inserted, so key lists and compact dumps check order along with content. A snippet is looked up
 * through one string that joins a group path and a snippet name with "___". Lookups that find
 * nothing answer with nullopt or nullptr, and the tests check that side too.
 */
#include "features/profile/model/json_editor_templates.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelno {
namespace {

using nlohmann::ordered_json;

// Relies on ordered_json walking its members in insertion order; plain nlohmann::json would return
// them sorted by key and hide a change of order.
std::vector<std::string> keysOf(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

TEST(JsonEditorTemplatesTest, OutboundTemplatesInMenuOrder) {
    const std::vector<std::string> expected = {"xray",  "warp",      "mieru",    "naive",     "dnstt",       "vless",
                                               "vmess", "trojan",    "hysteria", "hysteria2", "shadowsocks", "socks",
                                               "http",  "wireguard", "tuic",     "ssh"};
    EXPECT_EQ(keysOf(JsonEditorTemplates::outbounds()), expected);
}

TEST(JsonEditorTemplatesTest, TemplateMembersKeepTheirOrder) {
    // The reference is used after outbounds() has returned, so the templates must outlive the
    // call. at() throws for a missing name, which fails the test.
    const auto& wireguard = JsonEditorTemplates::outbounds().at("wireguard");
    EXPECT_EQ(wireguard.dump(),
              R"({"type":"wireguard","tag":"wireguard-out","server":"127.0.0.1","server_port":1080,)"
              R"("system_interface":false,"gso":false,"interface_name":"wg0","local_address":["10.0.0.2/32"],)"
              R"("private_key":"kP3wRm9TgVx2LbQe7HsNc4UjYf8ZaD1oWq6EiK5nB0u=",)"
              R"("peer_public_key":"Mr5QpW0ZdH7uKf2LxT9bNc4Ye8SvJ1gA+iO3Ea6Ul0w=",)"
              R"("pre_shared_key":"Vh2GqT8mWc5NrL1xPk7ZsB3yFd9JeA0uKo4Ri6Xt+w/=","reserved":[0,0,0],"workers":4,)"
              R"("mtu":1408,"fake_packets":"1-10","fake_packets_size":"1-10","fake_packets_delay":"1-10",)"
              R"("fake_packets_mode":"m4"})");
    // Names alone are compared here, so the values in this template can change without touching
    // the test.
    EXPECT_EQ(keysOf(JsonEditorTemplates::outbounds().at("mieru")),
              (std::vector<std::string>{"type", "tag", "server", "portBindings", "multiplexing", "handshake"}));
}

TEST(JsonEditorTemplatesTest, SnippetGroupsAndNamesInMenuOrder) {
    const auto& groups = JsonEditorTemplates::snippets();
    EXPECT_EQ(keysOf(groups),
              (std::vector<std::string>{"config.outbounds.transport", "config.outbounds.tls", "config.outbounds"}));
    EXPECT_EQ(keysOf(groups.at("config.outbounds.transport")), (std::vector<std::string>{"browser user-agent"}));
    EXPECT_EQ(keysOf(groups.at("config.outbounds.tls")), (std::vector<std::string>{"fragment", "utls"}));
    EXPECT_EQ(keysOf(groups.at("config.outbounds")),
              (std::vector<std::string>{"multiplex", "reality", "tls", "websocket", "grpc", "quic", "http",
                                        "httpupgrade", "xhttp"}));
}

struct SnippetCase {
    const char* name;
    QString value;
    std::optional<std::string> members;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SnippetCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SnippetCase& value, std::ostream* out) {
    *out << value.name;
}

class SnippetValueTest : public testing::TestWithParam<SnippetCase> {};

TEST_P(SnippetValueTest, MenuValueNamesTheSnippet) {
    const auto members = JsonEditorTemplates::snippetMembers(GetParam().value);
    // Presence is settled first, so the expected text below is dereferenced only when both sides
    // hold one.
    ASSERT_EQ(members.has_value(), GetParam().members.has_value());
    if (members) {
        EXPECT_EQ(members->dump(), *GetParam().members);
    }
}

// Quic takes its value from snippetValue, which checks that building and looking up agree; the
// other cases spell the string out and pin its format. "config.outbounds.tls___quic" splits into
// the group config.outbounds.tls and the name quic, which exists under config.outbounds but not
// there, so other groups must not be searched.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnippetValueTest,
    testing::Values(SnippetCase{"Quic", JsonEditorTemplates::snippetValue("config.outbounds", "quic"),
                                R"({"transport":{"type":"quic"}})"},
                    SnippetCase{"NameWithBlank", "config.outbounds.transport___browser user-agent",
                                R"({"header":{"user-agent":"Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:128.0) )"
                                R"(Gecko/20100101 Firefox/128.0"}})"},
                    SnippetCase{"Utls", "config.outbounds.tls___utls",
                                R"({"utls":{"enabled":true,"fingerprint":"chrome"}})"},
                    SnippetCase{"SnippetOfAnotherGroup", "config.outbounds.tls___quic", std::nullopt},
                    SnippetCase{"UnknownGroup", "config.endpoints___tls", std::nullopt},
                    SnippetCase{"NoSeparator", "tls", std::nullopt}));

TEST(JsonEditorTemplatesTest, NewEntries) {
    const std::vector<std::pair<QString, std::optional<std::string>>> cases = {
        {"string", R"("")"}, {"num", "0"}, {"bool", "false"}, {"map", "{}"}, {"list", "[]"}, {"delete", std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        const auto entry = JsonEditorTemplates::newEntry(value);
        // Of the values listed, "delete" is the one that must yield no entry.
        ASSERT_EQ(entry.has_value(), expected.has_value()) << value.toStdString();
        if (entry) {
            EXPECT_EQ(entry->dump(), *expected) << value.toStdString();
        }
    }
}

TEST(JsonEditorTemplatesTest, ChoiceLists) {
    const QStringList* type = JsonEditorTemplates::choices("config.outbounds.type");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->size(), 20);
    EXPECT_FALSE(type->contains(""));
    EXPECT_EQ(type->first(), "vless");
    EXPECT_EQ(type->last(), "anytls");

    EXPECT_EQ(*JsonEditorTemplates::choices("config.outbounds.flow"), (QStringList{"", "xtls-rprx-vision"}));
    EXPECT_EQ(*JsonEditorTemplates::choices("config.endpoints.type"), (QStringList{"wireguard", "warp"}));
    EXPECT_EQ(*JsonEditorTemplates::choices("config.outbounds.packet_encoding"),
              (QStringList{"", "(none)", "xudp", "packetaddr"}));
    EXPECT_EQ(JsonEditorTemplates::choices("config.outbounds.tls.utls.fingerprint")->size(), 16);
    EXPECT_EQ(JsonEditorTemplates::choices("config.outbounds.server"), nullptr);
    // Lists are keyed by the whole path: flow has choices under config.outbounds, yet none under
    // config.endpoints.
    EXPECT_EQ(JsonEditorTemplates::choices("config.endpoints.flow"), nullptr);
}

} // namespace
} // namespace zelno
