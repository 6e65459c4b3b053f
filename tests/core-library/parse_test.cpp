#include "core_server_fixture.h"
#include "profile_config.h"
#include "share_link.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace zelno::test {
namespace {

class ParseTest : public CoreServerFixture {
protected:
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
    EXPECT_EQ(nlohmann::json::parse(read(config)), nlohmann::json::parse(kTwoProxies));
    EXPECT_EQ(start(config).messagetype(), qcore::EMPTY);
}

TEST_F(ParseTest, TheConfigurationIsTheUsersAloneFromTheStartWhateverTheUmask) {
    const auto profile = write("profile.json", kTwoProxies);
    const auto config = path("configs/out.json");
    const mode_t previous = ::umask(0);
    const auto response = parseProfile(profile, config);
    ::umask(previous);
    ASSERT_EQ(response.responsecode(), qcommon::OK);
    // The file is created and renamed into place, never changed after: its mode now is its mode when it appeared.
    struct stat written {};
    ASSERT_EQ(::stat(config.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0600u);
}

// A core set up with its directories reads and writes only inside them, whatever the path spells: a path elsewhere, a
// ".." or a link out of them, or a relative path is refused with the reason, and nothing outside is read or written.
TEST_F(ParseTest, PathsOutsideTheDirectoriesGivenAtSetUpAreRefused) {
    QTemporaryDir outsideFolder;
    ASSERT_TRUE(outsideFolder.isValid());
    const auto outside = outsideFolder.path().toStdString();
    std::ofstream(outside + "/secret.json") << kTwoProxies;
    std::filesystem::create_directory_symlink(outside, path("away"));
    server->confineParse({path("inside")});
    std::filesystem::create_directories(path("inside/configs"));
    const auto profile = path("inside/profile.json");
    std::ofstream(profile) << kTwoProxies;
    const auto written = outside + "/written.json";
    const auto dotDot =
        path("inside/configs/../../" + QDir(outsideFolder.path()).dirName().toStdString() + "/written.json");
    struct Case {
        const char* name;
        std::string profile;
        std::string config;
        std::string refused;
    };
    const std::vector<Case> cases{
        {"ReadsOutside", outside + "/secret.json", path("inside/configs/a.json"), outside + "/secret.json"},
        {"WritesOutside", profile, written, written},
        {"DotDotOut", profile, dotDot, dotDot},
        {"ThroughALink", profile, path("away/written.json"), path("away/written.json")},
        {"BesideTheDirectory", profile, path("inside-not/a.json"), path("inside-not/a.json")},
        {"Relative", profile, "configs/a.json", "configs/a.json"},
    };
    for (const auto& [name, from, to, refused] : cases) {
        const auto response = parseProfile(from, to);
        EXPECT_EQ(response.responsecode(), qcommon::FAILED) << name;
        EXPECT_EQ(response.message(), "path \"" + refused + "\" is outside the core's directories") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(written));
    EXPECT_FALSE(std::filesystem::exists(path("inside-not")));

    const auto inside = path("inside/configs/../configs/b.json");
    EXPECT_EQ(parseProfile(profile, inside).responsecode(), qcommon::OK);
    EXPECT_EQ(nlohmann::json::parse(read(path("inside/configs/b.json"))), nlohmann::json::parse(kTwoProxies));
}

TEST_F(ParseTest, ShareLinkLinesBecomeOneOutboundEach) {
    const auto config = path("out.json");
    const auto profile = write("profile.txt", "# my servers\r\n"
                                              "vless://id@example.com:443?security=tls#First%20one\r\n"
                                              "\n"
                                              "not a link\n"
                                              "trojan://secret@[2001:db8::1]:8443\n"
                                              "vless://other@example.org:80#First%20one\n");
    ASSERT_EQ(parseProfile(profile, config).responsecode(), qcommon::OK);
    const auto expected = nlohmann::json::parse(R"({"outbounds":[
        {"type":"vless","tag":"First one","server":"example.com","server_port":443,"uuid":"id",
         "tls":{"enabled":true}},
        {"type":"trojan","tag":"2001:db8::1:8443","server":"2001:db8::1","server_port":8443,"password":"secret",
         "tls":{"enabled":true}},
        {"type":"vless","tag":"First one 2","server":"example.org","server_port":80,"uuid":"other"}]})");
    EXPECT_EQ(nlohmann::json::parse(read(config)), expected);
}

// Equal names get the first free " 2", " 3", ... suffix, also past a name that already reads like a suffixed one.
TEST(UniqueTagTest, EqualNamesGetTheFirstFreeSuffix) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        std::vector<std::string> tags;
    };
    const std::vector<Case> cases{
        {"AllDistinct", {"a", "b", "c"}, {"a", "b", "c"}},
        {"ThreeEqual", {"a", "a", "a"}, {"a", "a 2", "a 3"}},
        {"SuffixedNameFirst", {"a 2", "a", "a", "a"}, {"a 2", "a", "a 3", "a 4"}},
        {"SuffixedNameLater", {"a", "a", "a 2", "a 2"}, {"a", "a 2", "a 2 2", "a 2 3"}},
        {"SuffixTakenAhead", {"a", "a 3", "a", "a", "a"}, {"a", "a 3", "a 2", "a 4", "a 5"}},
        {"Interleaved", {"a", "b", "a", "b", "a"}, {"a", "b", "a 2", "b 2", "a 3"}},
    };
    for (const auto& [name, names, tags] : cases) {
        std::string profile;
        for (const auto& each : names) {
            profile += "vless://id@example.com:443#" +
                       QUrl::toPercentEncoding(QString::fromStdString(each)).toStdString() + "\n";
        }
        const auto config = corelib::configFromProfile(profile);
        ASSERT_TRUE(config) << name;
        std::vector<std::string> got;
        for (const auto& outbound : (*config)["outbounds"]) {
            got.push_back(outbound["tag"].get<std::string>());
        }
        EXPECT_EQ(got, tags) << name;
    }
}

// The line loop asks whether its client still waits and stops when it does not, so no configuration comes of it.
TEST(CancelledParseTest, StopsTheLineLoopOnceTheClientHasGone) {
    std::string profile;
    for (int line = 0; line < 10000; ++line) {
        profile += "vless://id@example.com:443#Same\n";
    }
    int asked = 0;
    const auto config = corelib::configFromProfile(profile, [&asked] { return ++asked > 3; });
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error(), corelib::kParseCancelled);
    EXPECT_EQ(asked, 4) << "the loop stops at the first check that finds the client gone";
}

TEST_F(ParseTest, ACancelledParseAnswersCancelledAndWritesNothing) {
    std::string content;
    for (int line = 0; line < 200000; ++line) {
        content += "vless://id@example.com:443#Same\n";
    }
    const auto profile = write("profile.txt", content);
    const auto config = path("out.json");
    qcore::ParseRequest request;
    request.set_configpath(config);
    request.set_temppath(profile);
    qcore::ParseResponse response;
    auto callContext = context(std::chrono::seconds(60));
    std::promise<grpc::Status> ended;
    core->async()->Parse(callContext.get(), &request, &response,
                         [&ended](const grpc::Status& status) { ended.set_value(status); });
    ASSERT_TRUE(waitUntil([this] { return received().has_last_parse(); }));
    callContext->TryCancel();
    const auto status = ended.get_future().get();
    EXPECT_EQ(status.error_code(), grpc::StatusCode::CANCELLED);
    // The server ends once its calls have: a parse that went on would have written the file by then.
    server.reset();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(config)));
}

TEST_F(ParseTest, Base64ListOfLinksIsReadLikeTheLinks) {
    const QByteArray links = "vless://id@example.com:443#One\nhy2://auth@h2.example:4433#Two\n";
    // Wrapped like a mail body, without padding, in the URL-safe alphabet.
    QByteArray encoded = links.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    for (qsizetype at = 20; at < encoded.size(); at += 21)
        encoded.insert(at, '\n');
    const auto config = path("out.json");
    ASSERT_EQ(parseProfile(write("profile.txt", encoded.toStdString()), config).responsecode(), qcommon::OK);
    const auto expected = nlohmann::json::parse(R"({"outbounds":[
        {"type":"vless","tag":"One","server":"example.com","server_port":443,"uuid":"id"},
        {"type":"hysteria2","tag":"Two","server":"h2.example","server_port":4433}]})");
    EXPECT_EQ(nlohmann::json::parse(read(config)), expected);
}

// A profile none of whose servers the engine can serve is stored, and the answer says why it will not connect.
TEST_F(ParseTest, AProfileTheEngineCanServeNoneOfIsWrittenWithTheReasonInTheAnswer) {
    const struct {
        const char* name;
        std::string content;
        std::string message;
    } cases[] = {
        {"Served", "vless://id@example.com:443#One\nhy2://auth@h2.example:4433#Two\n", ""},
        {"NoneServed", "hy2://auth@h2.example:4433#Two\ntuic://u:p@t.example:443#T\n",
         "no outbound the engine can serve (protocol hysteria2, protocol tuic)"},
    };
    for (const auto& c : cases) {
        const auto config = path(std::string("configs/") + c.name + ".json");
        const auto response = parseProfile(write("profile.txt", c.content), config);
        EXPECT_EQ(response.responsecode(), qcommon::OK) << c.name;
        EXPECT_EQ(response.message(), c.message) << c.name;
        EXPECT_TRUE(std::filesystem::exists(config)) << c.name;
    }
}

struct BadProfile {
    std::string name;
    std::optional<std::string> content;
    std::string message;
    friend void PrintTo(const BadProfile& value, std::ostream* out) { *out << value.name; }
};

class BadProfileTest : public ParseTest, public ::testing::WithParamInterface<BadProfile> {};

TEST_P(BadProfileTest, FailsWithAReasonAndWritesNothing) {
    const auto& bad = GetParam();
    const auto profile = bad.content ? write("profile", *bad.content) : path("absent");
    const auto config = path("out.json");
    const auto response = parseProfile(profile, config);
    EXPECT_EQ(response.responsecode(), qcommon::FAILED);
    EXPECT_THAT(response.message(), ::testing::HasSubstr(bad.message));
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

// A profile beyond what any real subscription holds is refused with the bound it broke, before it costs gigabytes;
// one at the bounds is taken.
TEST_F(ParseTest, ProfilesBeyondTheBoundsAreRefusedWithTheBound) {
    const auto outbounds = [](std::size_t count, const std::string& server) {
        std::string json = R"({"outbounds":[)";
        for (std::size_t i = 0; i < count; ++i)
            json += (i ? "," : "") + std::string(R"({"type":"socks","tag":"s)") + std::to_string(i) +
                    R"(","server":")" + server + R"(","server_port":1})";
        return json + "]}";
    };
    const auto lines = [](std::size_t count, std::size_t nameBytes) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += "vless://id@example.com:443#" + std::string(nameBytes, 'n') + "\n";
        return text;
    };
    // A selector of `names` names beside one outbound: 19 values and keys around the names.
    const auto selector = [](std::size_t names) {
        std::string json = R"({"outbounds":[{"type":"selector","tag":"all","outbounds":[)";
        for (std::size_t i = 0; i < names; ++i)
            json += i ? R"(,"s0")" : R"("s0")";
        return json + R"(]},{"type":"socks","tag":"s0","server":"h","server_port":1}]})";
    };
    const auto field = std::to_string(corelib::kMaxFieldBytes);
    const struct {
        const char* name;
        std::string content;
        std::optional<std::string> refusal;
    } cases[] = {
        {"MostOutbounds", outbounds(corelib::kMaxOutbounds, "h"), std::nullopt},
        {"TooManyOutbounds", outbounds(corelib::kMaxOutbounds + 1, "h"), "the profile has more than 5000 outbounds"},
        {"TooManyLinks", lines(corelib::kMaxOutbounds + 1, 1), "the profile has more than 5000 outbounds"},
        {"LongestServer", outbounds(1, std::string(corelib::kMaxFieldBytes, 'h')), std::nullopt},
        {"TooLongServer", outbounds(1, std::string(corelib::kMaxFieldBytes + 1, 'h')),
         "a text in an outbound of the profile is 65537 bytes long, longer than " + field + " bytes"},
        {"TooLongLink", lines(1, corelib::kMaxFieldBytes),
         "a line of the profile is " + std::to_string(corelib::kMaxFieldBytes + 27) + " bytes long, longer than " +
             field + " bytes"},
        {"MostValues", selector(corelib::kMaxProfileValues - 19), std::nullopt},
        {"TooManyValues", selector(corelib::kMaxProfileValues - 18),
         "the profile holds more than " + std::to_string(corelib::kMaxProfileValues) + " JSON values"},
        {"TooLongProfile", "{" + std::string(corelib::kMaxProfileBytes, ' ') + "}",
         "the profile is " + std::to_string(corelib::kMaxProfileBytes + 2) + " bytes long, longer than " +
             std::to_string(corelib::kMaxProfileBytes) + " bytes"},
    };
    for (const auto& [name, content, refusal] : cases) {
        const auto config = corelib::configFromProfile(content);
        EXPECT_EQ(config.has_value(), !refusal) << name;
        if (!config && refusal)
            EXPECT_EQ(config.error(), *refusal) << name;
    }

    // The client hears the bound, and nothing is written.
    const auto config = path("out.json");
    const auto response =
        parseProfile(write("profile", outbounds(1, std::string(corelib::kMaxFieldBytes + 1, 'h'))), config);
    EXPECT_EQ(response.responsecode(), qcommon::FAILED);
    EXPECT_EQ(response.message(),
              "a text in an outbound of the profile is 65537 bytes long, longer than " + field + " bytes");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(config)));
}

TEST_F(ParseTest, InvalidJsonErrorDoesNotQuoteTheProfile) {
    const auto response = parseProfile(write("profile", R"({"password": "hunter2" x})"), path("out.json"));
    EXPECT_EQ(response.message().find("hunter2"), std::string::npos);
}

TEST_F(ParseTest, WithoutTempPathAnswersTheFullConfigurationWithTheLastOptions) {
    const auto config = write("config.json", kTwoProxies);
    qcore::ChangeQuorvelSettingsRequest options;
    options.set_quorvelsettingsjson(R"({"log-level":"debug","mixed-port":2080})");
    qcore::CoreInfoResponse changed;
    ASSERT_TRUE(core->ChangeQuorvelSettings(context().get(), options, &changed).ok());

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
    EXPECT_EQ(full["outbounds"].size(), 5u);
}

struct LinkCase {
    std::string name;
    std::string line;
    std::optional<std::string> outbound; // sing-box JSON
    friend void PrintTo(const LinkCase& value, std::ostream* out) { *out << value.name; }
};

class ShareLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ShareLinkTest, ReadsTheOutboundWithItsCredentialsTransportAndTls) {
    const auto outbound = corelib::parseShareLink(GetParam().line);
    ASSERT_EQ(outbound.has_value(), GetParam().outbound.has_value());
    if (outbound) {
        EXPECT_EQ(nlohmann::json(*outbound), nlohmann::json::parse(*GetParam().outbound));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, ShareLinkTest,
    ::testing::Values(
        LinkCase{"Vless", "vless://uuid@host.example:443?type=ws#DE%20%231",
                 R"({"type": "vless", "tag": "DE #1", "server": "host.example", "server_port": 443, "uuid": "uuid",
                     "transport": {"type": "ws"}})"},
        LinkCase{"VlessEveryField",
                 "vless://id@h.example:443?type=ws&security=tls&sni=s.example&alpn=h2,http%2F1.1&host=w.example"
                 "&path=%2Fp%3Fed%3D2048&fp=chrome&flow=xtls-rprx-vision&encryption=none&allowInsecure=1#n",
                 R"({"type": "vless", "tag": "n", "server": "h.example", "server_port": 443, "uuid": "id",
                     "flow": "xtls-rprx-vision",
                     "transport": {"type": "ws", "path": "/p?ed=2048", "headers": {"Host": "w.example"}},
                     "tls": {"enabled": true, "server_name": "s.example", "insecure": true,
                             "alpn": ["h2", "http/1.1"], "utls": {"enabled": true, "fingerprint": "chrome"}}})"},
        LinkCase{"VlessReality",
                 "vless://id@h.example:443?security=reality&sni=s.example&pbk=K%2Bk&sid=01&encryption=mlkem",
                 R"({"type": "vless", "tag": "h.example:443", "server": "h.example", "server_port": 443, "uuid": "id",
                     "encryption": "mlkem",
                     "tls": {"enabled": true, "server_name": "s.example",
                             "reality": {"enabled": true, "public_key": "K+k", "short_id": "01"}}})"},
        // The engine would take an unknown security kind for none; it stays visible to be refused.
        LinkCase{"VlessUnknownSecurity", "vless://id@h.example:443?security=xtls",
                 R"({"type": "vless", "tag": "h.example:443", "server": "h.example", "server_port": 443, "uuid": "id",
                     "tls": {"enabled": true, "xtls": {"enabled": true}}})"},
        LinkCase{"VlessGrpc", "vless://id@h.example:443?type=grpc&serviceName=svc&security=none",
                 R"({"type": "vless", "tag": "h.example:443", "server": "h.example", "server_port": 443, "uuid": "id",
                     "transport": {"type": "grpc", "service_name": "svc"}})"},
        LinkCase{"VlessTcpWithHttpHeader", "vless://id@h.example:80?type=tcp&headerType=http&host=a.example,b.example",
                 R"({"type": "vless", "tag": "h.example:80", "server": "h.example", "server_port": 80, "uuid": "id",
                     "transport": {"type": "http", "host": ["a.example", "b.example"]}})"},
        LinkCase{"VmessJson",
                 // {"v":"2","ps":"vm","add":"10.0.0.2","port":"8080","id":"x"}
                 "vmess://eyJ2IjoiMiIsInBzIjoidm0iLCJhZGQiOiIxMC4wLjAuMiIsInBvcnQiOiI4MDgwIiwiaWQiOiJ4In0",
                 R"({"type": "vmess", "tag": "vm", "server": "10.0.0.2", "server_port": 8080, "uuid": "x",
                     "security": "auto", "alter_id": 0})"},
        LinkCase{"VmessJsonH2Tls",
                 // {"v":"2","ps":"h2","add":"h.example","port":443,"id":"u","aid":"0","scy":"chacha20-poly1305",
                 //  "net":"h2","host":"a.example","path":"/h2","tls":"tls","sni":"s.example"}
                 "vmess://eyJ2IjoiMiIsInBzIjoiaDIiLCJhZGQiOiJoLmV4YW1wbGUiLCJwb3J0Ijo0NDMsImlkIjoidSIsImFpZCI6IjAiLCJz"
                 "Y3kiOiJjaGFjaGEyMC1wb2x5MTMwNSIsIm5ldCI6ImgyIiwiaG9zdCI6ImEuZXhhbXBsZSIsInBhdGgiOiIvaDIiLCJ0bHMiOiJ0"
                 "bHMiLCJzbmkiOiJzLmV4YW1wbGUifQ==",
                 R"({"type": "vmess", "tag": "h2", "server": "h.example", "server_port": 443, "uuid": "u",
                     "security": "chacha20-poly1305", "alter_id": 0,
                     "transport": {"type": "http", "host": ["a.example"], "path": "/h2"},
                     "tls": {"enabled": true, "server_name": "s.example"}})"},
        LinkCase{"VmessJsonKcp",
                 // {"v":"2","ps":"kcp","add":"h.example","port":"8000","id":"u","net":"kcp","type":"wechat-video",
                 //  "path":"seed1"}
                 "vmess://eyJ2IjoiMiIsInBzIjoia2NwIiwiYWRkIjoiaC5leGFtcGxlIiwicG9ydCI6IjgwMDAiLCJpZCI6InUiLCJuZXQiOiJr"
                 "Y3AiLCJ0eXBlIjoid2VjaGF0LXZpZGVvIiwicGF0aCI6InNlZWQxIn0=",
                 R"({"type": "vmess", "tag": "kcp", "server": "h.example", "server_port": 8000, "uuid": "u",
                     "security": "auto", "alter_id": 0,
                     "transport": {"type": "kcp", "header_type": "wechat-video", "seed": "seed1"}})"},
        LinkCase{"TrojanIpv6WithoutName", "trojan://pw@[::1]:443",
                 R"({"type": "trojan", "tag": "::1:443", "server": "::1", "server_port": 443, "password": "pw",
                     "tls": {"enabled": true}})"},
        LinkCase{"TrojanWsWithoutTls", "trojan://p%40w@h.example:80?security=none&type=ws&path=%2Ft",
                 R"({"type": "trojan", "tag": "h.example:80", "server": "h.example", "server_port": 80,
                     "password": "p@w", "transport": {"type": "ws", "path": "/t"}})"},
        LinkCase{"ShadowsocksSip002", "ss://YWVzLTEyOC1nY206cGFzcw@ss.example:8388#ss",
                 R"({"type": "shadowsocks", "tag": "ss", "server": "ss.example", "server_port": 8388,
                     "method": "aes-128-gcm", "password": "pass"})"},
        LinkCase{"ShadowsocksPlainUserInfo", "ss://2022-blake3-aes-128-gcm:AAAA%2BBBB%3D%3D@h.example:8388",
                 R"({"type": "shadowsocks", "tag": "h.example:8388", "server": "h.example", "server_port": 8388,
                     "method": "2022-blake3-aes-128-gcm", "password": "AAAA+BBB=="})"},
        LinkCase{"ShadowsocksPlugin", "ss://YWVzLTEyOC1nY206cGFzcw@h.example:8388/?plugin=obfs-local%3Bobfs%3Dhttp#p",
                 R"({"type": "shadowsocks", "tag": "p", "server": "h.example", "server_port": 8388,
                     "method": "aes-128-gcm", "password": "pass", "plugin": "obfs-local", "plugin_opts": "obfs=http"})"},
        // aes-128-gcm:p@ss@1.2.3.4:8388
        LinkCase{"ShadowsocksLegacy", "ss://YWVzLTEyOC1nY206cEBzc0AxLjIuMy40OjgzODg#old",
                 R"({"type": "shadowsocks", "tag": "old", "server": "1.2.3.4", "server_port": 8388,
                     "method": "aes-128-gcm", "password": "p@ss"})"},
        LinkCase{"SocksBase64Credentials", "socks://dXNlcjpwYXNz@h.example:1080#s",
                 R"({"type": "socks", "tag": "s", "server": "h.example", "server_port": 1080, "version": "5",
                     "username": "user", "password": "pass"})"},
        LinkCase{"Socks5PlainCredentials", "socks5://user:p%40ss@h.example:1080",
                 R"({"type": "socks", "tag": "h.example:1080", "server": "h.example", "server_port": 1080,
                     "version": "5", "username": "user", "password": "p@ss"})"},
        LinkCase{"Socks4", "socks4://h.example:1080",
                 R"({"type": "socks", "tag": "h.example:1080", "server": "h.example", "server_port": 1080,
                     "version": "4"})"},
        LinkCase{"Http", "http://user:pass@h.example:8080#web",
                 R"({"type": "http", "tag": "web", "server": "h.example", "server_port": 8080, "username": "user",
                     "password": "pass"})"},
        LinkCase{"Https", "https://h.example:8443?sni=s.example",
                 R"({"type": "http", "tag": "h.example:8443", "server": "h.example", "server_port": 8443,
                     "tls": {"enabled": true, "server_name": "s.example"}})"},
        LinkCase{"Hysteria2Short", "hy2://auth@h2.example:4433/?sni=x#h2",
                 R"({"type": "hysteria2", "tag": "h2", "server": "h2.example", "server_port": 4433})"},
        LinkCase{"Tuic", "TUIC://u:p@t.example:10443#t",
                 R"({"type": "tuic", "tag": "t", "server": "t.example", "server_port": 10443})"},
        LinkCase{"WireGuardKeyWithSlash", "wireguard://abc/def+ghi=@203.0.113.5:51820?publickey=x#WG",
                 R"({"type": "wireguard", "tag": "WG", "server": "203.0.113.5", "server_port": 51820})"},
        LinkCase{"WgShortIpv6", "wg://k@[2001:db8::5]:51820",
                 R"({"type": "wireguard", "tag": "2001:db8::5:51820", "server": "2001:db8::5",
                     "server_port": 51820})"},
        LinkCase{"UnknownScheme", "ftp://example.com:21", std::nullopt},
        LinkCase{"MissingPort", "vless://uuid@host.example#x", std::nullopt},
        LinkCase{"WebPageWithoutPort", "https://provider.example/help", std::nullopt},
        LinkCase{"PortTooLarge", "trojan://pw@host.example:70000", std::nullopt},
        LinkCase{"VmessGarbage", "vmess://!!!", std::nullopt}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace zelno::test
