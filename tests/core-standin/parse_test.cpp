/*
 * Drives the core's Parse in both of its uses: with a temp path it turns a profile file into a
 * configuration at the config path, and without one it answers the full configuration built from
 * an existing file. The fixture supplies the core, its context and helpers that write and read
 * files; parseProfile() makes the call, and the tests then look at the response code, the message
 * and the written file. A second group gives single links to standin::parseShareLink directly,
 * without a core.
 */
#include "share_link.h"
#include "standin_fixture.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace zelno::test {
namespace {

using standin::OutboundEntry;

class ParseTest : public StandinFixture {
protected:
    // Checks only that the call itself went through; whether the profile was accepted is in the
    // response code, which the caller must look at. EXPECT is used because a gtest ASSERT cannot
    // stand in a function that returns a value.
    qcore::ParseResponse parseProfile(const std::string& profileFile, const std::string& configPath) {
        qcore::ParseRequest request;
        request.set_configpath(configPath);
        request.set_temppath(profileFile);
        request.set_debug(false);
        qcore::ParseResponse response;
        EXPECT_TRUE(core->Parse(context().get(), request, &response).ok());
        return response;
    }
};

TEST_F(ParseTest, JsonProfileIsWrittenAsTheConfiguration) {
    const auto config = path("configs/out.json");
    const auto response = parseProfile(write("profile.json", kTwoProxies), config);
    EXPECT_EQ(response.responsecode(), qcommon::OK);
    // Both sides are compared as parsed JSON, so spacing and key order in the written file do not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(read(config)), nlohmann::json::parse(kTwoProxies));
    // The written file must also be one the core can start from, not just equal JSON.
    EXPECT_EQ(start(config).messagetype(), qcore::EMPTY);
}

TEST_F(ParseTest, ShareLinkLinesBecomeOneOutboundEach) {
    const auto config = path("out.json");
    // Three links stand among a comment, a blank line and plain text, with both kinds of line
    // ending. %20 becomes a space, so the first tag is "First one"; the last link has the same
    // name and gets "First one 2". The trojan link has no name, so its tag is host and port
    // without the brackets: "2001:db8::1:8443".
    const auto profile = write("profile.txt", "# my servers\r\n"
                                              "vless://id@example.com:443?security=tls#First%20one\r\n"
                                              "\n"
                                              "not a link\n"
                                              "trojan://secret@[2001:db8::1]:8443\n"
                                              "vless://other@example.org:80#First%20one\n");
    ASSERT_EQ(parseProfile(profile, config).responsecode(), qcommon::OK);
    const auto expected = nlohmann::json::parse(R"({"outbounds":[
        {"type":"vless","tag":"First one","server":"example.com","server_port":443},
        {"type":"trojan","tag":"2001:db8::1:8443","server":"2001:db8::1","server_port":8443},
        {"type":"vless","tag":"First one 2","server":"example.org","server_port":80}]})");
    const auto written = read(config);
    EXPECT_EQ(nlohmann::json::parse(written), expected);
    // The user part of the trojan link must not reach the file in any field, so the raw text is
    // searched.
    EXPECT_EQ(written.find("secret"), std::string::npos);
}

TEST_F(ParseTest, Base64ListOfLinksIsReadLikeTheLinks) {
    const QByteArray links = "vless://id@example.com:443#One\nhy2://auth@h2.example:4433#Two\n";
    // Wrapped like a mail body, without padding, in the URL-safe alphabet.
    QByteArray encoded = links.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Breaks the text into lines of 20 characters: each step is 21 because the newline just
    // inserted counts too. The 62 bytes of links give 83 characters without padding, so the breaks
    // land at 20, 41, 62 and 83 and leave a last line of three.
    for (qsizetype at = 20; at < encoded.size(); at += 21)
        encoded.insert(at, '\n');
    const auto config = path("out.json");
    ASSERT_EQ(parseProfile(write("profile.txt", encoded.toStdString()), config).responsecode(), qcommon::OK);
    const auto expected = nlohmann::json::parse(R"({"outbounds":[
        {"type":"vless","tag":"One","server":"example.com","server_port":443},
        {"type":"hysteria2","tag":"Two","server":"h2.example","server_port":4433}]})");
    EXPECT_EQ(nlohmann::json::parse(read(config)), expected);
}

// One profile that Parse must refuse. The message is only a part of the expected text, and PrintTo
// makes gtest show the case by its name instead of its raw contents.
struct BadProfile {
    std::string name;
    // Empty optional means that no file is written at all, which differs from an empty string, a
    // file with nothing in it.
    std::optional<std::string> content;
    std::string message;
    friend void PrintTo(const BadProfile& value, std::ostream* out) { *out << value.name; }
};

// ParseTest is already a fixture, so the parameter is added through WithParamInterface rather than
// TestWithParam.
class BadProfileTest : public ParseTest, public ::testing::WithParamInterface<BadProfile> {};

TEST_P(BadProfileTest, FailsWithAReasonAndWritesNothing) {
    const auto& bad = GetParam();
    const auto profile = bad.content ? write("profile", *bad.content) : path("absent");
    const auto config = path("out.json");
    const auto response = parseProfile(profile, config);
    EXPECT_EQ(response.responsecode(), qcommon::FAILED);
    EXPECT_THAT(response.message(), ::testing::HasSubstr(bad.message));
    // A refused profile must not leave a configuration behind that a later start could pick up.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(config)));
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, BadProfileTest,
    ::testing::Values(BadProfile{"MissingFile", std::nullopt, "cannot read"},
                      BadProfile{"InvalidJson", R"({"outbounds": [{"type": "vless", "password": "hunter2")",
                                 "invalid JSON at byte"},
                      BadProfile{"JsonWithoutOutbounds", R"({"route": {}})", "no \"outbounds\" list"},
                      BadProfile{"NoLinks", "hello\nworld\n", "no supported outbound"},
                      BadProfile{"Base64WithoutLinks", "aGVsbG8gd29ybGQ=", "no supported outbound"},
                      BadProfile{"Empty", "", "no supported outbound"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ParseTest, InvalidJsonErrorDoesNotQuoteTheProfile) {
    // The stray x after the value makes the JSON invalid right behind the password. Error texts of
    // nlohmann::json quote the input last read, so passing them on unchanged could put the
    // password into the message.
    const auto response = parseProfile(write("profile", R"({"password": "hunter2" x})"), path("out.json"));
    EXPECT_EQ(response.message().find("hunter2"), std::string::npos);
}

TEST_F(ParseTest, WithoutTempPathAnswersTheFullConfigurationWithTheLastOptions) {
    const auto config = write("config.json", kTwoProxies);
    // The options are sent in a call of their own and Parse is not given them again, so the values
    // checked below show that the core keeps them between calls.
    qcore::ChangeQuorvelSettingsRequest options;
    options.set_quorvelsettingsjson(R"({"log-level":"debug","mixed-port":2080})");
    qcore::CoreInfoResponse changed;
    ASSERT_TRUE(core->ChangeQuorvelSettings(context().get(), options, &changed).ok());

    // The temp path stays unset: this is what makes Parse read the config path as its input and
    // answer in content().
    qcore::ParseRequest request;
    request.set_configpath(config);
    request.set_debug(false);
    qcore::ParseResponse response;
    ASSERT_TRUE(core->Parse(context().get(), request, &response).ok());
    ASSERT_EQ(response.responsecode(), qcommon::OK);
    const auto full = nlohmann::json::parse(response.content());
    EXPECT_EQ(full["log"]["level"], "debug");
    EXPECT_EQ(full["inbounds"][0]["listen_port"], 2080);
    EXPECT_EQ(full["outbounds"][0]["tag"], "select");
    EXPECT_EQ(full["outbounds"][0]["outbounds"], nlohmann::json::parse(R"(["alpha","beta"])"));
    // The select group lists two tags but there are five outbounds, so the generated configuration
    // holds more than the group and its two members.
    EXPECT_EQ(full["outbounds"].size(), 5u);
}

// An empty entry means that the line must be refused.
struct LinkCase {
    std::string name;
    std::string line;
    std::optional<OutboundEntry> entry;
    friend void PrintTo(const LinkCase& value, std::ostream* out) { *out << value.name; }
};

class ShareLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ShareLinkTest, ReadsHostPortTypeAndTag) {
    EXPECT_EQ(standin::parseShareLink(GetParam().line), GetParam().entry);
}

// Each case stands for one rule of reading a link. The name is cut off at the # before it is
// decoded, so "DE%20%231" gives "DE #1". A scheme may be in capitals, and the port of a vmess link
// may be a JSON string. In the legacy shadowsocks form the last @ separates the host, as the
// password may hold one; a slash in a wireguard key does not end the address part. A missing port,
// or 70000, which is above 65535, gives no entry.
INSTANTIATE_TEST_SUITE_P(
    Links, ShareLinkTest,
    ::testing::Values(
        LinkCase{"Vless", "vless://uuid@host.example:443?type=ws#DE%20%231",
                 OutboundEntry{"DE #1", "vless", "host.example", 443}},
        LinkCase{"VmessJson",
                 // {"v":"2","ps":"vm","add":"10.0.0.2","port":"8080","id":"x"}
                 "vmess://eyJ2IjoiMiIsInBzIjoidm0iLCJhZGQiOiIxMC4wLjAuMiIsInBvcnQiOiI4MDgwIiwiaWQiOiJ4In0",
                 OutboundEntry{"vm", "vmess", "10.0.0.2", 8080}},
        LinkCase{"TrojanIpv6WithoutName", "trojan://pw@[::1]:443", OutboundEntry{"::1:443", "trojan", "::1", 443}},
        LinkCase{"ShadowsocksSip002", "ss://YWVzLTEyOC1nY206cGFzcw@ss.example:8388#ss",
                 OutboundEntry{"ss", "shadowsocks", "ss.example", 8388}},
        // aes-128-gcm:p@ss@1.2.3.4:8388
        LinkCase{"ShadowsocksLegacy", "ss://YWVzLTEyOC1nY206cEBzc0AxLjIuMy40OjgzODg#old",
                 OutboundEntry{"old", "shadowsocks", "1.2.3.4", 8388}},
        LinkCase{"Hysteria2Short", "hy2://auth@h2.example:4433/?sni=x#h2",
                 OutboundEntry{"h2", "hysteria2", "h2.example", 4433}},
        LinkCase{"Tuic", "TUIC://u:p@t.example:10443#t", OutboundEntry{"t", "tuic", "t.example", 10443}},
        LinkCase{"WireGuardKeyWithSlash", "wireguard://abc/def+ghi=@203.0.113.5:51820?publickey=x#WG",
                 OutboundEntry{"WG", "wireguard", "203.0.113.5", 51820}},
        LinkCase{"WgShortIpv6", "wg://k@[2001:db8::5]:51820",
                 OutboundEntry{"2001:db8::5:51820", "wireguard", "2001:db8::5", 51820}},
        LinkCase{"UnknownScheme", "http://example.com:80", std::nullopt},
        LinkCase{"MissingPort", "vless://uuid@host.example#x", std::nullopt},
        LinkCase{"PortTooLarge", "trojan://pw@host.example:70000", std::nullopt},
        LinkCase{"VmessGarbage", "vmess://!!!", std::nullopt}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace zelno::test
