/*
 * Checks how a sing-box style profile, a set of options and the listeners of a run become a V2Ray
 * configuration. Most tests call translateEngineConfig and compare its JSON, per-outbound
 * verdicts, chosen outbound and list of unexpressed options with recorded fixtures or literals.
 * Small helpers build profiles and rewrite the recorded clients to this program's listeners, and
 * parametrised tables cover transports, refusals, resolvers and route rules. The last group hands
 * the result to an installed v2ray binary and skips itself when there is none, so the comparisons
 * before it need no engine.
 */
#include "default_option_record.h"
#include "engine_config.h"
#include "loopback.h"
#include "profile_config.h"
#include "singbox/model/route_rule_codec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace zelno::test {
namespace {

using corelib::EngineListeners;
using corelib::translateEngineConfig;
using Json = nlohmann::ordered_json;

// Goes into the vless and vmess outbounds of the matrix. MatrixTest compares whole outbounds with
// the recorded client files, so this id has to be the one those files carry; changing it here
// alone makes every vless and vmess case fail.
constexpr auto kUuid = "b831381d-6324-4d53-ad4f-8cda48b30811";

// Reads in binary, so the text arrives byte for byte. A file that cannot be opened gives an empty
// string instead of an error here; the failure shows up one step later, when the JSON parser
// throws on empty input.
std::string fixtureText(const std::string& name) {
    std::ifstream in(std::string(ENGINE_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each caller its own copy, which matters because several tests change what they get:
// withOurListeners rewrites inbounds, and one engine test appends an outbound to the profile.
Json fixture(const std::string& name) {
    return Json::parse(fixtureText(name));
}

// Compared without member order, which means nothing to the engine.
nlohmann::json structure(const Json& json) {
    // ordered_json keeps its members in insertion order and compares them in that order, while
    // plain json sorts them by key. Converting both sides therefore makes {"a":1,"b":2} equal to
    // {"b":2,"a":1}. Lists keep their order in either type, so the order of outbounds, rules and
    // servers is still compared.
    return nlohmann::json(json);
}

// The values that the rewritten fixtures and several literals below repeat. The port has to be the
// one the recorded clients listen on, since withOurListeners leaves ports as they are; the port
// and the key are also written out in the test of the user inbound. Probe sockets are expected at
// the directory, a slash and the probe's tag, as in "@engine-research/probe-2".
EngineListeners measuredListeners() {
    return {.inboundPort = 21080,
            .password = "0123456789abcdef0123456789abcdef",
            .apiPort = 21085,
            .probeDirectory = "@engine-research"};
}

// The measured configurations name their probe sockets "@engine-research-probe-N" and count them from 0 or 1; ours
// sit in one directory and count from 1. Their SOCKS and HTTP inbounds take anyone; ours is one trojan inbound that
// asks for the run's key.
Json withOurListeners(Json client) {
    // The work takes two passes: the first renames the inbounds and notes old and new tags, the
    // second applies the notes to the routing rules. The parameter is taken by value, so the
    // caller's fixture stays as it was read.
    const auto listeners = measuredListeners();
    std::map<std::string, std::string> renamed;
    auto& inbounds = client["inbounds"];
    inbounds.erase(std::remove_if(inbounds.begin(), inbounds.end(),
                                  [](const Json& inbound) { return inbound["tag"] == "http-in"; }),
                   inbounds.end());
    // Only the protocol and settings of "socks-in" change. Its tag, address and port stay and are
    // compared as recorded, which keeps the name "socks-in" for an inbound that speaks trojan. The
    // nested braces in the settings build a list holding one object with the password.
    for (auto& inbound : inbounds) {
        const auto tag = inbound["tag"].get<std::string>();
        if (tag == "socks-in") {
            inbound["protocol"] = "trojan";
            inbound["settings"] = {{"clients", {{{"password", listeners.password}}}}};
        }
        // The new number comes from the size of the map before the entry is added, so it counts
        // from 1 in the order of the inbounds: a recorded "probe-0" becomes "probe-1" and the
        // "probe-1" after it becomes "probe-2". Taking the number after the insertion would start
        // the count at 2.
        if (tag.starts_with("probe-")) {
            const auto ours = "probe-" + std::to_string(renamed.size() + 1);
            renamed[tag] = ours;
            inbound["tag"] = ours;
            inbound["listen"] = "@engine-research/" + ours;
        }
    }
    // Each tag is looked up once, under its recorded name. Renaming step by step with text
    // replacement would go wrong where old and new names overlap: "probe-0" would turn into
    // "probe-1" and then into "probe-2". Every rule in the recorded clients needs an inboundTag
    // list, because operator[] would add a null for a missing one and erasing from a null throws.
    for (auto& rule : client["routing"]["rules"]) {
        auto& tags = rule["inboundTag"];
        tags.erase(std::remove(tags.begin(), tags.end(), Json("http-in")), tags.end());
        for (auto& tag : tags) {
            if (const auto ours = renamed.find(tag.get<std::string>()); ours != renamed.end()) {
                tag = ours->second;
            }
        }
    }
    return client;
}

using Verdicts = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Keeps the order in which the result lists its outbounds, so a comparison with a Verdicts literal
// checks order and completeness as well as the reasons. An empty optional stands for an outbound
// that is served.
Verdicts verdictsOf(const corelib::EngineConfig& config) {
    Verdicts verdicts;
    for (const auto& outbound : config.outbounds) {
        verdicts.emplace_back(outbound.tag, outbound.refusal);
    }
    return verdicts;
}

// Returns the first match as a pointer into the list that was passed, so it is valid only while
// that list lives and is not changed. Tests use the null result to assert that a tag is absent;
// where they dereference at once, a missing tag would crash the test instead of failing it.
const Json* withTag(const Json& list, std::string_view tag) {
    for (const auto& item : list) {
        if (item.value("tag", "") == tag) {
            return &item;
        }
    }
    return nullptr;
}

// The ending that most refusals and unexpressed options share. Reasons worded differently, such as
// a missing uuid, a detour loop or an invalid port range, are written out in full where they are
// expected.
std::string unsupported(const std::string& what) {
    return what + " is not supported by the engine";
}

// The options are an empty object here, so the result rests on the profile and the listeners
// alone. The default record adds resolvers and unexpressed options of its own, which would hide
// whether the profile itself translates without a remainder.
TEST(EngineConfigTest, SingboxProfileTranslatesToTheMeasuredConfiguration) {
    const auto result =
        translateEngineConfig(fixture("profile-singbox.json"), nlohmann::json::object(), measuredListeners());
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(structure(result->config), structure(withOurListeners(fixture("client-singbox.json"))));
    EXPECT_EQ(result->selected, "vless-ws-tls");
    EXPECT_THAT(result->unexpressed, ::testing::IsEmpty());
    // Refused outbounds stay in the list with their reason instead of vanishing, which lets a
    // caller show why one cannot be used. The first six are served and the last six are not.
    EXPECT_EQ(verdictsOf(*result), (Verdicts{{"vless-ws-tls", std::nullopt},
                                             {"vmess-tcp", std::nullopt},
                                             {"vmess-ws", std::nullopt},
                                             {"trojan-tls", std::nullopt},
                                             {"ss-aes-128-gcm", std::nullopt},
                                             {"socks5-auth", std::nullopt},
                                             {"ss-2022", unsupported("shadowsocks method 2022-blake3-aes-128-gcm")},
                                             {"hy2", unsupported("protocol hysteria2")},
                                             {"tuic", unsupported("protocol tuic")},
                                             {"wg", unsupported("protocol wireguard")},
                                             {"vless-reality", unsupported("TLS option reality")},
                                             {"vless-grpc", unsupported("transport grpc")}}));
    // Index 1 is the second served outbound and so has the second probe socket. Index 6,
    // "ss-2022", is refused; it has no inbound in the configuration, and its empty path says that
    // there is nothing to probe it through.
    EXPECT_EQ(result->outbounds[1].probeSocket, "@engine-research/probe-2");
    EXPECT_EQ(result->outbounds[6].probeSocket, "");
}

// Covers two steps in a row: the links, one per line, first become a sing-box configuration that
// is compared with its own fixture, and that same object is then translated. A failure in the
// first comparison points to the link parser, one only in the second to the translation.
TEST(EngineConfigTest, ShareLinksParseAndTranslateToTheMeasuredConfiguration) {
    std::string lines;
    for (const auto& link : fixture("profile-links.json")) {
        lines += link.get<std::string>() + "\n";
    }
    const auto parsed = corelib::configFromProfile(lines);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(structure(*parsed), structure(fixture("profile-links-as-singbox.json")));

    const auto result = translateEngineConfig(*parsed, nlohmann::json::object(), measuredListeners());
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(structure(result->config), structure(withOurListeners(fixture("client-links.json"))));
    EXPECT_EQ(verdictsOf(*result), (Verdicts{{"vless-ws-tls-link", std::nullopt},
                                             {"vmess-ws-link", std::nullopt},
                                             {"trojan-link", std::nullopt},
                                             {"ss-link", std::nullopt},
                                             {"hy2-link", unsupported("protocol hysteria2")},
                                             {"tuic-link", unsupported("protocol tuic")},
                                             {"reality-link", unsupported("TLS option reality")},
                                             {"grpc-link", unsupported("transport grpc")}}));
}

// The name does double duty: it is also the stem of the recorded file, so "vmess-ws" is compared
// with "matrix/vmess-ws.client.json". The outbound text leaves out tag, server and port, which
// matrixOutbound fills in. PrintTo makes a failing case print its name instead of the raw bytes of
// the struct.
struct MatrixCase {
    std::string name;
    std::string outbound;
    friend void PrintTo(const MatrixCase& value, std::ostream* out) { *out << value.name; }
};

// Yields a bare member without braces or commas around it, to be spliced into an outbound that is
// being written as text. The caller supplies the separators. The certificate path is relative, so
// an engine that loads it has to run in a folder that holds cert.pem.
std::string tlsTo(const char* serverName) {
    return std::string(R"("tls": {"enabled": true, "server_name": ")") + serverName +
           R"(", "certificate_path": "cert.pem"})";
}

// Built on the first call and shared afterwards by the parametrised suite and by the engine test
// that puts all cases into one profile. The two h2 cases write the transport's host once as a list
// and once as a plain string, so both spellings have to lead to the recorded form. A new case
// needs a recorded client file under its name.
const std::vector<MatrixCase>& matrixCases() {
    static const std::vector<MatrixCase> cases{
        MatrixCase{"vless-tcp-tls",
                   R"({"type": "vless", "uuid": ")" + std::string(kUuid) + R"(", )" + tlsTo("proxy.test") + "}"},
        MatrixCase{"vless-ws-tls",
                   R"({"type": "vless", "uuid": ")" + std::string(kUuid) + R"(", )" + tlsTo("proxy.test") +
                       R"(, "transport": {"type": "ws", "path": "/ws", "headers": {"Host": "proxy.test"}}})"},
        MatrixCase{"vless-ws-plain",
                   R"({"type": "vless", "uuid": ")" + std::string(kUuid) +
                       R"(", "transport": {"type": "ws", "path": "/ws", "headers": {"Host": "proxy.test"}}})"},
        MatrixCase{"vless-h2-tls", R"({"type": "vless", "uuid": ")" + std::string(kUuid) + R"(", )" +
                                       tlsTo("proxy.test") +
                                       R"(, "transport": {"type": "http", "host": ["proxy.test"], "path": "/h2"}})"},
        MatrixCase{"vmess-tcp", R"({"type": "vmess", "uuid": ")" + std::string(kUuid) + R"(", "alter_id": 0})"},
        MatrixCase{
            "vmess-ws",
            R"({"type": "vmess", "uuid": ")" + std::string(kUuid) +
                R"(", "security": "auto", "transport": {"type": "ws", "path": "/ws", "headers": {"Host": "proxy.test"}}})"},
        MatrixCase{"vmess-ws-tls",
                   R"({"type": "vmess", "uuid": ")" + std::string(kUuid) + R"(", )" + tlsTo("proxy.test") +
                       R"(, "transport": {"type": "ws", "path": "/ws", "headers": {"Host": "proxy.test"}}})"},
        MatrixCase{"vmess-h2-tls", R"({"type": "vmess", "uuid": ")" + std::string(kUuid) + R"(", )" +
                                       tlsTo("proxy.test") +
                                       R"(, "transport": {"type": "http", "host": "proxy.test", "path": "/h2"}})"},
        MatrixCase{"vmess-mkcp",
                   R"({"type": "vmess", "uuid": ")" + std::string(kUuid) + R"(", "transport": {"type": "kcp"}})"},
        MatrixCase{"vmess-quic",
                   R"({"type": "vmess", "uuid": ")" + std::string(kUuid) + R"(", "transport": {"type": "quic"}})"},
        MatrixCase{"trojan-tcp-tls",
                   R"({"type": "trojan", "password": "loopback-test-password", )" + tlsTo("proxy.test") + "}"},
        MatrixCase{"trojan-ws-tls",
                   R"({"type": "trojan", "password": "loopback-test-password", )" + tlsTo("proxy.test") +
                       R"(, "transport": {"type": "ws", "path": "/ws", "headers": {"Host": "proxy.test"}}})"},
        MatrixCase{"ss-aes-128-gcm",
                   R"({"type": "shadowsocks", "method": "aes-128-gcm", "password": "loopback-test-password"})"},
        MatrixCase{"ss-aes-256-gcm",
                   R"({"type": "shadowsocks", "method": "aes-256-gcm", "password": "loopback-test-password"})"},
        MatrixCase{
            "ss-chacha20-ietf-poly1305",
            R"({"type": "shadowsocks", "method": "chacha20-ietf-poly1305", "password": "loopback-test-password"})"},
        MatrixCase{"socks-out", R"({"type": "socks", "version": "5"})"},
        MatrixCase{"http-out", R"({"type": "http"})"}};
    return cases;
}

// The sing-box outbound of a matrix case, aimed where the matrix's server listened.
Json matrixOutbound(const MatrixCase& matrixCase, const std::string& tag) {
    // Address and port have to equal those in the recorded files, since whole outbounds are
    // compared. The tag is left to the caller: "proxy" for the comparison with a recorded
    // outbound, the case's own name where many cases share one profile and the tags must differ.
    auto outbound = Json::parse(matrixCase.outbound);
    outbound["tag"] = tag;
    outbound["server"] = "127.0.0.1";
    outbound["server_port"] = 20001;
    return outbound;
}

class MatrixTest : public ::testing::TestWithParam<MatrixCase> {};

// Each client of the measured matrix, from the sing-box outbound that asks for the same.
TEST_P(MatrixTest, TranslatesToTheMeasuredOutbound) {
    // Json::array says outright that a list is meant. With bare braces around a single object the
    // JSON library may take them as a copy of that object, and the profile would then have no list
    // of outbounds.
    const Json profile{{"outbounds", Json::array({matrixOutbound(GetParam(), "proxy")})}};
    const auto result = translateEngineConfig(profile, nlohmann::json::object(), EngineListeners{});
    ASSERT_TRUE(result) << result.error();
    // These are ASSERTs because the last comparison dereferences the outbound it looks up by tag.
    // A refused outbound never reaches the configuration, so going on after a refusal would
    // dereference null instead of reporting the reason.
    ASSERT_EQ(result->outbounds.size(), 1u);
    ASSERT_EQ(result->outbounds[0].refusal, std::nullopt);
    // The recorded client keeps the outbound under test first in its list. On the translated side
    // the lookup goes by tag instead, because that list also holds "select", the chosen outbound
    // under the engine's own tag, and it is "select" that comes first.
    auto measured = fixture("matrix/" + GetParam().name + ".client.json")["outbounds"][0];
    // The matrix wrote the default transport for shadowsocks too, which has no transport layer here.
    if (measured["protocol"] == "shadowsocks") {
        measured.erase("streamSettings");
    }
    EXPECT_EQ(structure(*withTag(result->config["outbounds"], "proxy")), structure(measured));
}

// GoogleTest accepts only letters, digits and underscores in the name of a parametrised test, so
// the dashes are taken out: "vless-ws-tls" runs as "vlesswstls". The copy is needed because the
// parameter itself is const and keeps its dashes for the file name.
INSTANTIATE_TEST_SUITE_P(Measured, MatrixTest, ::testing::ValuesIn(matrixCases()), [](const auto& info) {
    auto name = info.param.name;
    std::erase(name, '-');
    return name;
});

// The name goes to GoogleTest unchanged, so it may hold no dashes or spaces.
struct OutboundRefusalCase {
    std::string name;
    // Outbounds beside a served vmess "good"; the one tagged "case" is refused.
    std::string outbounds;
    // Compared as the whole text, so a rewording of a refusal has to be carried over to the table.
    std::string reason;
    friend void PrintTo(const OutboundRefusalCase& value, std::ostream* out) { *out << value.name; }
};

class OutboundRefusalTest : public ::testing::TestWithParam<OutboundRefusalCase> {};

TEST_P(OutboundRefusalTest, StaysListedWithItsReasonAndNeverReachesTheEngine) {
    auto outbounds = Json::parse(GetParam().outbounds);
    // The served outbound is appended after those of the case, so the translation has to pass over
    // the refused ones to reach it. It also makes the translation succeed at all: a profile in
    // which nothing can be served fails as a whole and would leave no verdict to look at.
    outbounds.push_back(
        {{"type", "vmess"}, {"tag", "good"}, {"server", "127.0.0.1"}, {"server_port", 20001}, {"uuid", kUuid}});
    const Json profile{{"outbounds", outbounds}};
    const auto result = translateEngineConfig(profile, nlohmann::json::object(), measuredListeners());
    ASSERT_TRUE(result) << result.error();
    // Searches by the tag member through a projection. The iterator is checked against the end
    // before its use, since an outbound dropped from the list altogether is one of the errors this
    // test is there to catch.
    const auto refused = std::ranges::find(result->outbounds, std::string("case"), &corelib::EngineOutbound::tag);
    ASSERT_NE(refused, result->outbounds.end());
    EXPECT_EQ(refused->refusal, GetParam().reason);
    EXPECT_EQ(refused->probeSocket, "");
    EXPECT_EQ(withTag(result->config["outbounds"], "case"), nullptr);
    // In the cases of the table the other outbounds are refused as well or are no proxies, so
    // "good" is the only one left to choose. Were a refused outbound chosen, traffic would be sent
    // to a tag whose settings the engine cannot carry out.
    EXPECT_EQ(result->selected, "good");
    // Reasons name fields and kinds, never a credential.
    EXPECT_EQ(GetParam().reason.find("hunter2"), std::string::npos);
}

// The extra text goes in before the closing brace and has to begin with its own comma. The square
// brackets are left to the caller, so that a case can list further outbounds. The uuid is the
// marker that no reason may contain.
std::string vless(const std::string& extra) {
    return R"({"type": "vless", "tag": "case", "server": "127.0.0.1", "server_port": 20004, "uuid": "hunter2")" +
           extra + "}";
}

// Some rows fix which reason wins. With both utls and reality enabled, reality is named. A
// detour's refusal is quoted by the one that uses it, so "case" through "middle" through "hy2"
// gives a nested text ending in the hysteria2 reason. "ReservedTag" reads the refusal of an
// outbound tagged "select" through a second one, because the test looks only at the tag "case". A
// private key in an unknown field is refused by the field's name alone.
INSTANTIATE_TEST_SUITE_P(
    Outbounds, OutboundRefusalTest,
    ::testing::Values(
        OutboundRefusalCase{"Grpc", "[" + vless(R"(, "transport": {"type": "grpc", "service_name": "svc"})") + "]",
                            unsupported("transport grpc")},
        OutboundRefusalCase{"HttpUpgrade", "[" + vless(R"(, "transport": {"type": "httpupgrade"})") + "]",
                            unsupported("transport httpupgrade")},
        OutboundRefusalCase{"Reality",
                            "[" +
                                vless(R"(, "tls": {"enabled": true, "utls": {"enabled": true, "fingerprint": "chrome"},
                                  "reality": {"enabled": true, "public_key": "hunter2"}})") +
                                "]",
                            unsupported("TLS option reality")},
        OutboundRefusalCase{
            "Utls",
            "[" + vless(R"(, "tls": {"enabled": true, "utls": {"enabled": true, "fingerprint": "chrome"}})") + "]",
            unsupported("TLS option utls")},
        OutboundRefusalCase{"UnknownSecurityOfALink",
                            "[" + vless(R"(, "tls": {"enabled": true, "xtls": {"enabled": true}})") + "]",
                            unsupported("TLS option xtls")},
        OutboundRefusalCase{"Ech", "[" + vless(R"(, "tls": {"enabled": true, "ech": {"enabled": true}})") + "]",
                            unsupported("TLS option ech")},
        OutboundRefusalCase{"Flow", "[" + vless(R"(, "flow": "xtls-rprx-vision")") + "]",
                            unsupported("flow xtls-rprx-vision")},
        OutboundRefusalCase{"VlessEncryption", "[" + vless(R"(, "encryption": "mlkem768x25519plus")") + "]",
                            unsupported("vless field encryption")},
        OutboundRefusalCase{"DialField", "[" + vless(R"(, "tcp_fast_open": true)") + "]",
                            unsupported("vless field tcp_fast_open")},
        OutboundRefusalCase{"SecretInAnUnknownField", "[" + vless(R"(, "private_key": "hunter2")") + "]",
                            unsupported("vless field private_key")},
        OutboundRefusalCase{"Multiplex", "[" + vless(R"(, "multiplex": {"enabled": true, "protocol": "smux"})") + "]",
                            unsupported("multiplex")},
        OutboundRefusalCase{"WsEarlyData",
                            "[" + vless(R"(, "transport": {"type": "ws", "max_early_data": 2048})") + "]",
                            unsupported("transport ws field max_early_data")},
        OutboundRefusalCase{"H2WithoutTls", "[" + vless(R"(, "transport": {"type": "http", "path": "/h2"})") + "]",
                            unsupported("transport http without TLS")},
        OutboundRefusalCase{"KcpHeader",
                            "[" + vless(R"(, "transport": {"type": "kcp", "header_type": "mystery"})") + "]",
                            unsupported("transport kcp header mystery")},
        OutboundRefusalCase{"QuicSecurity",
                            "[" + vless(R"(, "transport": {"type": "quic", "security": "aes-128-gcm"})") + "]",
                            unsupported("transport quic field security")},
        OutboundRefusalCase{"MissingUuid", R"([{"type": "vless", "tag": "case", "server": "h", "server_port": 1}])",
                            "vless outbound lacks its uuid"},
        OutboundRefusalCase{"Shadowsocks2022",
                            R"([{"type": "shadowsocks", "tag": "case", "server": "h", "server_port": 1,
                         "method": "2022-blake3-aes-128-gcm", "password": "hunter2"}])",
                            unsupported("shadowsocks method 2022-blake3-aes-128-gcm")},
        OutboundRefusalCase{"ShadowsocksPlugin",
                            R"([{"type": "shadowsocks", "tag": "case", "server": "h", "server_port": 1,
                         "method": "aes-128-gcm", "password": "hunter2", "plugin": "obfs-local"}])",
                            unsupported("shadowsocks field plugin")},
        OutboundRefusalCase{"VmessCipher",
                            R"([{"type": "vmess", "tag": "case", "server": "h", "server_port": 1, "uuid": "hunter2",
                         "security": "aes-128-cfb"}])",
                            unsupported("vmess security aes-128-cfb")},
        OutboundRefusalCase{"Socks4",
                            R"([{"type": "socks", "tag": "case", "server": "h", "server_port": 1, "version": "4"}])",
                            unsupported("SOCKS version 4")},
        OutboundRefusalCase{
            "HttpsProxy",
            R"([{"type": "http", "tag": "case", "server": "h", "server_port": 1, "tls": {"enabled": true}}])",
            unsupported("TLS on http outbounds")},
        OutboundRefusalCase{"Hysteria2", R"([{"type": "hysteria2", "tag": "case", "server": "h", "server_port": 1}])",
                            unsupported("protocol hysteria2")},
        OutboundRefusalCase{"ReservedTag", R"([{"type": "vmess", "tag": "select", "server": "h", "server_port": 1,
                                       "uuid": "u"}, {"type": "socks", "tag": "case", "server": "h",
                                       "server_port": 2, "detour": "select"}])",
                            "detour \"select\" cannot be served: tag select is reserved by the engine"},
        OutboundRefusalCase{"DetourUnderTls", "[" + vless(R"(, "detour": "good", "tls": {"enabled": true})") + "]",
                            unsupported("a detour with TLS or a transport")},
        OutboundRefusalCase{"DetourNowhere", R"([{"type": "socks", "tag": "case", "server": "h", "server_port": 1,
                                         "detour": "nowhere"}])",
                            "detour \"nowhere\" does not exist"},
        OutboundRefusalCase{
            "DetourToARefusedOutbound",
            R"([{"type": "socks", "tag": "case", "server": "h", "server_port": 1, "detour": "middle"},
                        {"type": "socks", "tag": "middle", "server": "h", "server_port": 2, "detour": "hy2"},
                        {"type": "hysteria2", "tag": "hy2", "server": "h", "server_port": 3}])",
            "detour \"middle\" cannot be served: detour \"hy2\" cannot be served: protocol hysteria2 is not "
            "supported by the engine"},
        OutboundRefusalCase{"DetourLoop",
                            R"([{"type": "socks", "tag": "case", "server": "h", "server_port": 1, "detour": "other"},
                        {"type": "socks", "tag": "other", "server": "h", "server_port": 2, "detour": "case"}])",
                            "detour chain loops"},
        OutboundRefusalCase{"DetourToABlock", R"([{"type": "socks", "tag": "case", "server": "h", "server_port": 1,
                                          "detour": "blocked"}, {"type": "block", "tag": "blocked"}])",
                            "detour \"blocked\" is no proxy"}),
    [](const auto& info) { return info.param.name; });

// Share the same field names with the refusal table, but switched off. Refusing by the mere
// presence of a field would turn away profiles that write out their defaults: an empty flow, a
// disabled multiplex and a false tcp_fast_open ask nothing of the engine. In outbound "b" TLS
// itself is off, so the enabled reality inside it does not count.
TEST(EngineConfigTest, SettingsSwitchedOffAreNoRefusal) {
    const auto profile = Json::parse(R"({"outbounds": [{"type": "vless", "tag": "a", "server": "h", "server_port": 1,
        "uuid": "u", "flow": "", "multiplex": {"enabled": false, "protocol": "smux"}, "tcp_fast_open": false,
        "tls": {"enabled": true, "utls": {"enabled": false, "fingerprint": "chrome"}, "reality": {"enabled": false}}},
        {"type": "vless", "tag": "b", "server": "h", "server_port": 1, "uuid": "u",
         "tls": {"enabled": false, "reality": {"enabled": true}}}]})");
    const auto result = translateEngineConfig(profile, nlohmann::json::object(), EngineListeners{});
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(verdictsOf(*result), (Verdicts{{"a", std::nullopt}, {"b", std::nullopt}}));
    // Outbound "a" names no server name or certificate, which leaves tlsSettings present but
    // empty. Outbound "b" must have no security member at all, so the two expected texts differ in
    // more than a value.
    EXPECT_EQ(structure((*withTag(result->config["outbounds"], "a"))["streamSettings"]),
              nlohmann::json::parse(R"({"network": "tcp", "security": "tls", "tlsSettings": {}})"));
    EXPECT_EQ(structure((*withTag(result->config["outbounds"], "b"))["streamSettings"]),
              nlohmann::json::parse(R"({"network": "tcp"})"));
}

// A chain of socks outbounds "hop0" -> "hop1" -> ... -> "hop<count-1>", each the detour of the one before.
Json detourChain(std::size_t count) {
    // The last outbound gets no detour, so the chain ends there. A chain of n outbounds therefore
    // has n - 1 detours, and "hop0" passes through all of them: detourChain(3) gives hop0 to hop1
    // to hop2, two hops for hop0.
    auto outbounds = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        Json outbound = {{"type", "socks"}, {"tag", "hop" + std::to_string(i)}, {"server", "h"}, {"server_port", 1}};
        if (i + 1 < count)
            outbound["detour"] = "hop" + std::to_string(i + 1);
        outbounds.push_back(std::move(outbound));
    }
    return Json{{"outbounds", std::move(outbounds)}};
}

// For tests that ask for single tags in a long list. Order is lost, and of two outbounds with the
// same tag only the first verdict would be kept, so it suits profiles with distinct tags. Looking
// up an unknown tag with at() throws.
std::map<std::string, std::optional<std::string>> verdictMapOf(const corelib::EngineConfig& config) {
    const auto verdicts = verdictsOf(config);
    return {verdicts.begin(), verdicts.end()};
}

// Real chains have a few hops; a longer one is refused with the reason, each outbound of it on its own.
TEST(EngineConfigTest, DetourChainsOfMoreThanEightHopsAreRefused) {
    // Nine outbounds put eight detours after "hop0", which is just within the limit.
    const auto eight = translateEngineConfig(detourChain(9), nlohmann::json::object(), EngineListeners{});
    ASSERT_TRUE(eight) << eight.error();
    EXPECT_EQ(verdictMapOf(*eight).at("hop0"), std::nullopt);

    // With ten, "hop0" has nine detours ahead of it and is refused, while "hop1" has eight and is
    // served. The count starts afresh at each outbound, so one that is too far up the chain does
    // not spoil those below it.
    const auto nine = translateEngineConfig(detourChain(10), nlohmann::json::object(), EngineListeners{});
    ASSERT_TRUE(nine) << nine.error();
    EXPECT_EQ(verdictMapOf(*nine).at("hop0"), "detour chain is longer than 8 hops");
    EXPECT_EQ(verdictMapOf(*nine).at("hop1"), std::nullopt);

    // Of 2000 outbounds, number i has 1999 - i detours ahead: 9 for "hop1990", 8 for "hop1991",
    // which is where the verdict changes. Even "hop0" gets the plain reason and not a text that
    // nests the refusals of nearly two thousand detours.
    const auto long_ = translateEngineConfig(detourChain(2'000), nlohmann::json::object(), EngineListeners{});
    ASSERT_TRUE(long_) << long_.error();
    const auto verdicts = verdictMapOf(*long_);
    EXPECT_EQ(verdicts.at("hop0"), "detour chain is longer than 8 hops");
    EXPECT_EQ(verdicts.at("hop1990"), "detour chain is longer than 8 hops");
    EXPECT_EQ(verdicts.at("hop1991"), std::nullopt);
}

// Only an outbound that dials through another is limited to plain TCP. "outer" may use TLS and
// websocket because it is the last hop and dials the network itself, while "inner" and "middle"
// hold neither TLS nor a transport.
TEST(EngineConfigTest, DetourChainsGoThroughTheirOutbounds) {
    const auto profile = Json::parse(R"({"outbounds": [
        {"type": "shadowsocks", "tag": "inner", "server": "h", "server_port": 1, "method": "aes-128-gcm",
         "password": "p", "detour": "middle"},
        {"type": "socks", "tag": "middle", "server": "h", "server_port": 2, "detour": "outer"},
        {"type": "vmess", "tag": "outer", "server": "h", "server_port": 3, "uuid": "u",
         "tls": {"enabled": true}, "transport": {"type": "ws"}},
        {"type": "http", "tag": "plain", "server": "h", "server_port": 4, "detour": "straight"},
        {"type": "direct", "tag": "straight"}]})");
    const auto result = translateEngineConfig(profile, nlohmann::json::object(), EngineListeners{}, "inner");
    ASSERT_TRUE(result) << result.error();
    const auto& outbounds = result->config["outbounds"];
    // "select" carries the settings of the chosen outbound "inner", so it has to carry its detour
    // too; without it the user's traffic would skip "middle" and "outer". The detour of "plain" is
    // a direct outbound, which amounts to no detour, hence no proxySettings.
    EXPECT_EQ((*withTag(outbounds, "inner"))["proxySettings"], Json({{"tag", "middle"}}));
    EXPECT_EQ((*withTag(outbounds, "select"))["proxySettings"], Json({{"tag", "middle"}}));
    EXPECT_EQ((*withTag(outbounds, "middle"))["proxySettings"], Json({{"tag", "outer"}}));
    EXPECT_FALSE(withTag(outbounds, "outer")->contains("proxySettings"));
    EXPECT_FALSE(withTag(outbounds, "plain")->contains("proxySettings"));
    EXPECT_EQ(result->selected, "inner");
}

// The three tags stand for no wish, a wish for a refused outbound and a wish for one that does not
// exist; all fall back to the selector's default. Since "b" is not the first in the list, taking
// simply the first served outbound would fail here.
TEST(EngineConfigTest, TheChosenOutboundIsTheSelectorsDefaultWhenTheAskedOneIsNotServed) {
    const auto profile = Json::parse(R"({"outbounds": [
        {"type": "selector", "tag": "pick", "outbounds": ["a", "b"], "default": "b"},
        {"type": "socks", "tag": "a", "server": "h", "server_port": 1},
        {"type": "socks", "tag": "b", "server": "h", "server_port": 2},
        {"type": "hysteria2", "tag": "c", "server": "h", "server_port": 3}]})");
    for (const auto* asked : {"", "c", "nowhere"}) {
        const auto result = translateEngineConfig(profile, nlohmann::json::object(), EngineListeners{}, asked);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->selected, "b") << asked;
        // The servers differ only in their ports, so port 2 shows that "select" really holds the
        // settings of "b" and that the reported name is not the only thing that changed.
        EXPECT_EQ((*withTag(result->config["outbounds"], "select"))["settings"]["servers"][0]["port"], 2);
    }
    // An outbound that is asked for and can be served comes before the selector's default.
    EXPECT_EQ(translateEngineConfig(profile, nlohmann::json::object(), EngineListeners{}, "a")->selected, "a");
}

TEST(EngineConfigTest, AConfigurationWithoutAServedOutboundFailsWithTheReasons) {
    const auto profile = Json::parse(R"({"outbounds": [
        {"type": "vless", "tag": "g", "server": "h", "server_port": 1, "uuid": "u", "transport": {"type": "grpc"}},
        {"type": "direct", "tag": "direct"}]})");
    // The direct outbound neither counts as something to connect through nor adds a reason. Inside
    // the parentheses stands only the kind, without the "is not supported by the engine" that the
    // verdict of a single outbound has.
    EXPECT_EQ(translateEngineConfig(profile, nlohmann::json::object(), EngineListeners{}).error(),
              "no outbound the engine can serve (transport grpc)");

    // Five outbounds of one kind must give one reason. A profile can hold hundreds of servers of
    // the same protocol, and naming each would make the message unreadable.
    auto many = Json::parse(R"({"outbounds": []})");
    for (const auto* tag : {"t1", "t2", "t3", "t4", "t5"}) {
        many["outbounds"].push_back({{"type", "tuic"}, {"tag", tag}, {"server", "h"}, {"server_port", 1}});
    }
    EXPECT_EQ(translateEngineConfig(many, nlohmann::json::object(), EngineListeners{}).error(),
              "no outbound the engine can serve (protocol tuic)");
    // Each kind once, through a detour what the detour cannot serve, at most five.
    auto kinds = Json::parse(R"({"outbounds": [
        {"type": "hysteria2", "tag": "h", "server": "h", "server_port": 1},
        {"type": "socks", "tag": "d", "server": "h", "server_port": 1, "detour": "t"},
        {"type": "tuic", "tag": "t", "server": "h", "server_port": 1},
        {"type": "vless", "tag": "g", "server": "h", "server_port": 1, "uuid": "u", "transport": {"type": "grpc"}},
        {"type": "vless", "tag": "n", "server": "h", "server_port": 1},
        {"type": "wireguard", "tag": "w", "server": "h", "server_port": 1},
        {"type": "ssh", "tag": "s", "server": "h", "server_port": 1}]})");
    // Traced through the list: "h" gives hysteria2, "d" gives tuic by way of its detour, "t" is
    // tuic again and adds nothing, then come grpc, the missing uuid and wireguard. That makes
    // five, so the ssh outbound is shown only as the dots. Order is that of first appearance.
    EXPECT_EQ(translateEngineConfig(kinds, nlohmann::json::object(), EngineListeners{}).error(),
              "no outbound the engine can serve (protocol hysteria2, protocol tuic, transport grpc, vless outbound "
              "lacks its uuid, protocol wireguard, ...)");
    // With only a direct outbound there is nothing to give as a reason, and the message ends
    // without empty parentheses.
    EXPECT_EQ(translateEngineConfig(Json::parse(R"({"outbounds": [{"type": "direct", "tag": "d"}]})"),
                                    nlohmann::json::object(), EngineListeners{})
                  .error(),
              "no outbound the engine can serve");
    // A configuration that lacks the list altogether is told apart from one whose outbounds cannot
    // be served, since the cause lies in the input and not in the engine.
    EXPECT_EQ(
        translateEngineConfig(Json::parse(R"({"route": {}})"), nlohmann::json::object(), EngineListeners{}).error(),
        "configuration has no \"outbounds\" list");
}

// Parse asks it of every profile it stores, so a profile of thousands of outbounds must not be translated whole when
// an early one is served; it names what a start would.
TEST(EngineConfigTest, AProfileWithoutAServedOutboundIsToldApartWithTheStartsReasons) {
    const struct {
        const char* name;
        const char* outbounds;
        // Empty when at least one outbound can be served, wherever it stands in the list;
        // otherwise the whole message.
        std::optional<std::string> unserved;
    } cases[] = {
        {"ServedFirst", R"([{"type": "socks", "tag": "a", "server": "h", "server_port": 1},
                            {"type": "tuic", "tag": "t", "server": "h", "server_port": 1}])",
         std::nullopt},
        {"ServedLast", R"([{"type": "tuic", "tag": "t", "server": "h", "server_port": 1},
                           {"type": "direct", "tag": "direct"},
                           {"type": "socks", "tag": "a", "server": "h", "server_port": 1}])",
         std::nullopt},
        {"ServedThroughADetour", R"([{"type": "socks", "tag": "a", "server": "h", "server_port": 1, "detour": "b"},
                                     {"type": "socks", "tag": "b", "server": "h", "server_port": 1}])",
         std::nullopt},
        {"OnlyThroughARefusedDetour", R"([{"type": "socks", "tag": "a", "server": "h", "server_port": 1, "detour": "t"},
                                          {"type": "tuic", "tag": "t", "server": "h", "server_port": 1}])",
         "no outbound the engine can serve (protocol tuic)"},
        {"OnlyAReservedTag", R"([{"type": "socks", "tag": "select", "server": "h", "server_port": 1}])",
         "no outbound the engine can serve (tag select is reserved by the engine)"},
        {"NoneServed", R"([{"type": "hysteria2", "tag": "h", "server": "h", "server_port": 1},
                           {"type": "vless", "tag": "r", "server": "h", "server_port": 1, "uuid": "u",
                            "tls": {"enabled": true, "reality": {"enabled": true}}}])",
         "no outbound the engine can serve (protocol hysteria2, TLS option reality)"},
    };
    for (const auto& c : cases) {
        const Json profile{{"outbounds", Json::parse(c.outbounds)}};
        // Each case is put to both functions, and both have to agree with the table and so with
        // each other. The cheap check would otherwise let a profile be stored that a start then
        // refuses, or reject one that would run. Success of the translation is mapped to an empty
        // optional so that the two results compare directly.
        EXPECT_EQ(corelib::unservedProfile(profile), c.unserved) << c.name;
        const auto translated = translateEngineConfig(profile, nlohmann::json::object(), EngineListeners{});
        EXPECT_EQ(translated ? std::nullopt : std::optional(translated.error()), c.unserved) << c.name;
    }
}

// ---- Option record ----

nlohmann::json defaultOptions() {
    // Returned by value, so that each test changes its own copy. Converted to plain json because
    // that is the type in which translateEngineConfig takes its options, while profiles stay in
    // ordered_json.
    return nlohmann::json(defaultOptionRecord().toJson());
}

// The smallest profile that can be served: one plain socks outbound tagged "a", without TLS,
// transport or detour. That makes it usable as the main profile and as a chain's profile alike,
// and keeps verdicts and unexpressed lines free of anything that stems from the profile.
Json oneSocksProfile() {
    return Json::parse(R"({"outbounds": [{"type": "socks", "tag": "a", "server": "h", "server_port": 1}]})");
}

TEST(EngineOptionsTest, TheDefaultRecordNamesWhatTheEngineCannotExpress) {
    const auto result = translateEngineConfig(oneSocksProfile(), defaultOptions(), measuredListeners());
    ASSERT_TRUE(result) << result.error();
    // Compared as a list, so the order of the lines is fixed too and nothing further may be named.
    // A change of the default record that the engine cannot follow shows up here first.
    EXPECT_EQ(result->unexpressed,
              (std::vector<std::string>{unsupported("the tproxy port"), unsupported("the redirect port"),
                                        unsupported("the direct port"), unsupported("the Clash API"),
                                        unsupported("an independent DNS cache"), unsupported("remote DNS over tcp")}));
    const auto& config = result->config;
    EXPECT_EQ(config["log"]["loglevel"], "warning");
    EXPECT_EQ((*withTag(config["outbounds"], "direct"))["settings"], Json({{"domainStrategy", "UseIPv4"}}));
    // The remote resolver of the default record is reached over tcp, which the engine does not
    // take, so it is left out and only the direct one remains.
    EXPECT_EQ(structure(config["dns"]), nlohmann::json::parse(R"({"servers": [{"address": "1.1.1.1"}],
                                                                   "tag": "dns-in"})"));
    // V2Ray takes the first rule that matches, so the order is part of the result. API and probe
    // inbounds come first. Of the two "dns-in" rules the one for the direct resolver's address has
    // to stand before the general one, or its queries would go through the proxy. The user's
    // inbound comes last.
    EXPECT_EQ(structure(config["routing"]["rules"]), nlohmann::json::parse(R"([
        {"type": "field", "inboundTag": ["api-in"], "outboundTag": "api"},
        {"type": "field", "inboundTag": ["probe-1"], "outboundTag": "a"},
        {"type": "field", "inboundTag": ["dns-in"], "ip": ["1.1.1.1"], "outboundTag": "direct"},
        {"type": "field", "inboundTag": ["dns-in"], "outboundTag": "select"},
        {"type": "field", "inboundTag": ["socks-in"], "outboundTag": "select"}])"));
    EXPECT_FALSE(config["routing"].contains("domainStrategy"));
}

// The engine warns of, and sends through its first outbound (the user's), what a rule routes to a tag it has no
// outbound for; its API adds the outbound of its tag only after the inbounds listen.
TEST(EngineOptionsTest, EveryRuleLeadsToAnOutboundOfTheConfigurationTheApiRuleToOneThatDrops) {
    // An unblocker chain is switched on so that the configuration holds outbounds of both
    // profiles. The loop then checks each rule's tag against the finished list of outbounds, and
    // prints the rule when its tag has none.
    auto options = defaultOptions();
    options["chain-status"] = "unblocker";
    options["unblocker"]["mode"] = "profile";
    const auto result = translateEngineConfig(fixture("profile-singbox.json"), options, measuredListeners(), {},
                                              Json::parse(R"({"outbounds": [{"type": "socks", "tag": "hop",
                                                  "server": "127.0.0.1", "server_port": 1080}]})"));
    ASSERT_TRUE(result) << result.error();
    const auto& outbounds = result->config["outbounds"];
    for (const auto& rule : result->config["routing"]["rules"]) {
        EXPECT_NE(withTag(outbounds, rule["outboundTag"].get<std::string>()), nullptr) << rule.dump();
    }
    const auto* api = withTag(outbounds, "api");
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(structure(*api), nlohmann::json::parse(R"({"tag": "api", "protocol": "blackhole"})"));
}

// Status and level name the same thing in two spellings: the value of "chain-status" is
// "extra_security", the key of that level's settings is "extra-security". A case can name one
// level as active and set the mode of the other.
struct ChainCase {
    const char* status;
    const char* level;
    const char* mode;
    // The refusal, none when the engine starts (naming the chain it leaves out).
    std::optional<std::string> refusal;
};

// Leaving out a chain that cannot be built would send traffic without the extra hop the user asked
// for, so the start has to fail instead. A warp mode on a level that is not active must not stop
// anything.
TEST(EngineOptionsTest, AChainThroughAnOutsideTunnelIsRefusedInsteadOfLeftOut) {
    const std::vector<ChainCase> cases{
        {"extra_security", "extra-security", "warp", unsupported("the extra_security chain through WARP")},
        {"unblocker", "unblocker", "psiphon", unsupported("the unblocker chain through Psiphon")},
        {"extra_security", "extra-security", "profile", std::nullopt},
        {"off", "unblocker", "warp", std::nullopt},
        // Only the active level's mode counts.
        {"unblocker", "extra-security", "warp", std::nullopt},
    };
    for (const ChainCase& c : cases) {
        auto options = defaultOptions();
        options["chain-status"] = c.status;
        // Both levels first get a mode that works, then the one under test is overwritten. In the
        // last case the active unblocker thus stays on "profile" while the inactive level asks for
        // warp, so an error could come only from reading the wrong level.
        options["extra-security"]["mode"] = "profile";
        options["unblocker"]["mode"] = "profile";
        options[c.level]["mode"] = c.mode;
        // Every case also gets a chain profile that can be served, so a refusal can stem only from
        // the mode and not from a missing profile.
        const auto result = translateEngineConfig(oneSocksProfile(), options, EngineListeners{}, {}, oneSocksProfile());
        EXPECT_EQ(result ? std::nullopt : std::optional(result.error()), c.refusal)
            << c.status << " " << c.level << " " << c.mode;
    }
}

// Takes the spelling used as the value of "chain-status" and finds the matching settings key:
// "unblocker" stays as it is, "extra_security" becomes "extra-security". The string_view makes
// this a comparison of text; two character pointers would be compared by address.
nlohmann::json chainedOptions(const char* level) {
    auto options = defaultOptions();
    options["chain-status"] = level;
    options[std::string_view(level) == "unblocker" ? "unblocker" : "extra-security"]["mode"] = "profile";
    return options;
}

// Keeps the order of the rules, which lets a test take the last entry as the way of the user's own
// inbound. A rule without an outbound tag would throw on the conversion to a string.
std::vector<std::string> routedTo(const Json& config) {
    std::vector<std::string> tags;
    for (const auto& rule : config["routing"]["rules"]) {
        tags.push_back(rule["outboundTag"].get<std::string>());
    }
    return tags;
}

TEST(EngineOptionsTest, TheUnblockerCarriesEveryConnectionOfTheMainProfile) {
    // Each outbound stands for one way of meeting the chain. "a" dials directly and so gets the
    // chain as its detour. "b" would need a detour under its TLS and is refused. "c" has only a
    // direct detour, which counts as none. "e" already goes through "a" and reaches the unblocker
    // that way.
    const auto main = Json::parse(R"({"outbounds": [
        {"type": "socks", "tag": "a", "server": "h", "server_port": 1},
        {"type": "vmess", "tag": "b", "server": "h", "server_port": 2, "uuid": "u", "tls": {"enabled": true}},
        {"type": "socks", "tag": "c", "server": "h", "server_port": 3, "detour": "d"},
        {"type": "http", "tag": "e", "server": "h", "server_port": 4, "detour": "a"},
        {"type": "direct", "tag": "d"}]})");
    // Its selector's default, which goes through another of its outbounds; "x" is left out.
    const auto chain = Json::parse(R"({"outbounds": [
        {"type": "selector", "tag": "pick", "outbounds": ["x", "y"], "default": "y"},
        {"type": "socks", "tag": "x", "server": "u", "server_port": 7},
        {"type": "shadowsocks", "tag": "y", "server": "u", "server_port": 8, "method": "aes-128-gcm",
         "password": "p", "detour": "z"},
        {"type": "socks", "tag": "z", "server": "u", "server_port": 9}]})");
    const auto result = translateEngineConfig(main, chainedOptions("unblocker"), EngineListeners{}, "a", chain);
    ASSERT_TRUE(result) << result.error();
    const auto& outbounds = result->config["outbounds"];
    // "select" is listed because it holds the settings of the chosen "a". Chain outbounds get the
    // prefix "chain:", which keeps them apart from outbounds of the main profile with the same
    // tag.
    for (const auto* tag : {"select", "a", "c"}) {
        EXPECT_EQ((*withTag(outbounds, tag))["proxySettings"], Json({{"tag", "chain:y"}})) << tag;
    }
    EXPECT_EQ((*withTag(outbounds, "e"))["proxySettings"], Json({{"tag", "a"}}));
    // Inside the chain the detour between its own outbounds is kept and renamed along with them.
    // The last of them, "chain:z", has no detour and reaches the network itself, so a connection
    // of "a" runs through z, then y, then a's server.
    EXPECT_EQ((*withTag(outbounds, "chain:y"))["proxySettings"], Json({{"tag", "chain:z"}}));
    EXPECT_FALSE(withTag(outbounds, "chain:z")->contains("proxySettings"));
    EXPECT_EQ(withTag(outbounds, "chain:x"), nullptr);
    // The engine sends whatever matches no rule through its first outbound, so this place has to
    // belong to the outbound that carries the user's traffic.
    EXPECT_EQ(outbounds[0]["tag"], "select");
    // Lists only what the main profile offers for choice. Neither the chain's outbounds nor the
    // direct one appear.
    EXPECT_EQ(verdictsOf(*result), (Verdicts{{"a", std::nullopt},
                                             {"b", unsupported("a detour with TLS or a transport")},
                                             {"c", std::nullopt},
                                             {"e", std::nullopt}}));
    EXPECT_EQ(routedTo(result->config).back(), "select");
}

TEST(EngineOptionsTest, TheExtraSecurityOutboundTakesTheUserTrafficThroughTheChosenOne) {
    const auto main = Json::parse(R"({"outbounds": [
        {"type": "socks", "tag": "a", "server": "h", "server_port": 1},
        {"type": "socks", "tag": "b", "server": "h", "server_port": 2}]})");
    const auto chain = Json::parse(R"({"outbounds": [
        {"type": "hysteria2", "tag": "w", "server": "u", "server_port": 6},
        {"type": "socks", "tag": "x", "server": "u", "server_port": 7}]})");
    // A probe directory and an API port are set so that the probe and API rules exist too; the
    // check that no rule leads to "select" then covers them and not just the user's inbound.
    EngineListeners listeners{.apiPort = 21085, .probeDirectory = "/probes"};
    const auto result = translateEngineConfig(main, chainedOptions("extra_security"), listeners, "b", chain);
    ASSERT_TRUE(result) << result.error();
    const auto& outbounds = result->config["outbounds"];
    // Here the order is the reverse of the unblocker's: the chain's outbound comes first in the
    // list and dials through "select", so that the chosen server is reached first and the chain's
    // server last. "w" cannot be served, which makes "x" the one used although it is second in its
    // profile.
    EXPECT_EQ(structure(outbounds[0]), nlohmann::json::parse(R"({"tag": "chain:x", "protocol": "socks",
        "settings": {"servers": [{"address": "u", "port": 7}]}, "streamSettings": {"network": "tcp"},
        "proxySettings": {"tag": "select"}})"));
    // Port 2 shows that "select" holds "b", the outbound asked for. It must have no detour itself,
    // since the chain already goes through it and a detour back would close a loop.
    EXPECT_EQ((*withTag(outbounds, "select"))["settings"]["servers"][0]["port"], 2);
    EXPECT_FALSE(withTag(outbounds, "select")->contains("proxySettings"));
    EXPECT_EQ(withTag(outbounds, "chain:w"), nullptr);
    // Whatever went to the chosen outbound goes to the extra-security one.
    const auto routes = routedTo(result->config);
    EXPECT_THAT(routes, ::testing::Not(::testing::Contains("select")));
    EXPECT_EQ(routes.back(), "chain:x");
    EXPECT_EQ(verdictsOf(*result), (Verdicts{{"a", std::nullopt}, {"b", std::nullopt}}));
}

// The servers a connection routed to `tag` goes through, first to last.
std::vector<std::string> serversFrom(const Json& outbounds, std::string tag) {
    // Follows proxySettings from one outbound to the next and notes address and port of each,
    // which turns a chain into text such as "u:7", "u:9", "h:2". An unknown tag ends the walk, and
    // as a first tag it gives an empty list, so a missing route fails the comparison instead of
    // crashing. Each outbound on the way must keep its server under settings.servers.
    std::vector<std::string> servers;
    while (const auto* outbound = withTag(outbounds, tag)) {
        const auto& server = (*outbound)["settings"]["servers"][0];
        servers.push_back(server["address"].get<std::string>() + ":" + std::to_string(server["port"].get<int>()));
        // A chain without a loop cannot visit more servers than there are outbounds, so exceeding
        // that number means the detours run in a circle. Without this bound such a configuration
        // would hang the test.
        if (!outbound->contains("proxySettings") || servers.size() > outbounds.size()) {
            break;
        }
        tag = (*outbound)["proxySettings"]["tag"].get<std::string>();
    }
    return servers;
}

// A delay measured past the chain would say little about the connection the user gets, so each
// probe has to pass the chain's hops and then end at its own outbound. As the chain's last hop
// leads to "select", the probes of outbounds that are not chosen need hops of their own.
TEST(EngineOptionsTest, EachDelayProbeTakesTheExtraSecurityChainThroughItsOutbound) {
    const auto main = Json::parse(R"({"outbounds": [
        {"type": "socks", "tag": "a", "server": "h", "server_port": 1},
        {"type": "socks", "tag": "b", "server": "h", "server_port": 2}]})");
    // Two hops, one of them named as a probe's copy of the other would be.
    const auto chain = Json::parse(R"({"outbounds": [
        {"type": "socks", "tag": "x", "server": "u", "server_port": 7, "detour": "x@probe-1"},
        {"type": "socks", "tag": "x@probe-1", "server": "u", "server_port": 9}]})");
    EngineListeners listeners{.apiPort = 21085, .probeDirectory = "/probes"};
    const auto result = translateEngineConfig(main, chainedOptions("extra_security"), listeners, "b", chain);
    ASSERT_TRUE(result) << result.error();
    const auto& config = result->config;
    const auto& rules = config["routing"]["rules"];
    // Looks at the first inbound tag of each rule and takes the first rule that fits. Without such
    // a rule it returns an empty tag, from which serversFrom finds no server.
    const auto routeOf = [&](std::string_view inbound) {
        const auto rule =
            std::ranges::find_if(rules, [&](const Json& r) { return r["inboundTag"].front() == inbound; });
        return rule == rules.end() ? std::string() : (*rule)["outboundTag"].get<std::string>();
    };
    // The user's traffic, and each probe the way that traffic takes once its outbound is chosen.
    EXPECT_EQ(serversFrom(config["outbounds"], routeOf("socks-in")), (std::vector<std::string>{"u:7", "u:9", "h:2"}));
    // Both probes share the chain's two servers and differ only in the last: port 1 for "a", port
    // 2 for "b". The one for "b", the chosen outbound, equals the way of the user's traffic
    // checked just before.
    const std::map<std::string, std::vector<std::string>> probed{{"a", {"u:7", "u:9", "h:1"}},
                                                                 {"b", {"u:7", "u:9", "h:2"}}};
    for (const auto& outbound : result->outbounds) {
        // The probe's inbound tag is the last part of its socket path: "/probes/probe-1" gives
        // "probe-1".
        const auto probe = outbound.probeSocket.substr(outbound.probeSocket.rfind('/') + 1);
        EXPECT_EQ(serversFrom(config["outbounds"], routeOf(probe)), probed.at(outbound.tag)) << outbound.tag;
    }
    // The chain has a hop tagged "x@probe-1", the name a copy of "x" for the first probe might
    // get. Inserting into a set reports a second use of a tag, which the engine could not tell
    // apart from the first.
    std::set<std::string> tags;
    for (const auto& outbound : config["outbounds"]) {
        EXPECT_TRUE(tags.insert(outbound["tag"].get<std::string>()).second) << outbound["tag"];
    }
}

TEST(EngineOptionsTest, AProfileChainTheEngineCannotServeFailsTheStart) {
    const auto tls = Json::parse(R"({"outbounds": [
        {"type": "vmess", "tag": "v", "server": "u", "server_port": 1, "uuid": "u", "tls": {"enabled": true}}]})");
    const auto unserved =
        Json::parse(R"({"outbounds": [{"type": "tuic", "tag": "t", "server": "u", "server_port": 1}]})");
    // Errors of the chain's profile begin with the level, so the user knows which of two profiles
    // to change; errors of the main profile come without it. A TLS outbound fails on either side:
    // as the chain of extra security it would have to dial through the chosen outbound, as the
    // main outbound through the unblocker. A main outbound tagged "chain:a" would collide with the
    // chain's own "a".
    const struct {
        const char* level;
        Json main;
        Json chain;
        std::string refusal;
    } cases[] = {
        {"unblocker", oneSocksProfile(), Json(),
         "the unblocker chain's profile: configuration has no \"outbounds\" list"},
        {"unblocker", oneSocksProfile(), unserved,
         "the unblocker chain's profile: no outbound the engine can serve (protocol tuic)"},
        {"extra_security", oneSocksProfile(), tls,
         "the extra_security chain's profile: outbound \"v\": " + unsupported("a detour with TLS or a transport")},
        // Every main outbound would have to wrap its TLS inside the unblocker's connection.
        {"unblocker", tls, oneSocksProfile(), "no outbound the engine can serve (a detour with TLS or a transport)"},
        {"extra_security", Json::parse(R"({"outbounds": [{"type": "socks", "tag": "chain:a", "server": "h",
             "server_port": 1}]})"),
         oneSocksProfile(), "no outbound the engine can serve (tag chain:a is reserved by the engine)"},
    };
    for (const auto& c : cases) {
        // Success is turned into an empty string, so a chain that is silently left out fails the
        // comparison like a wrong message does.
        const auto result = translateEngineConfig(c.main, chainedOptions(c.level), EngineListeners{}, {}, c.chain);
        EXPECT_EQ(result ? std::string() : result.error(), c.refusal) << c.level;
    }
}

TEST(EngineOptionsTest, EachOptionTheEngineCannotExpressIsNamedOnce) {
    auto options = defaultOptions();
    // update replaces whole top-level entries and does not merge nested objects: "tls-tricks" and
    // "extra-security" hold just the members written here afterwards. The first switches turn off
    // what the default record already has reported, so that the list below holds other lines only.
    options.update(nlohmann::json::parse(R"({
        "enable-tproxy-port": false, "enable-redirect-port": false, "enable-direct-port": false,
        "enable-clash-api": false, "independent-dns-cache": false, "remote-dns-address": "local",
        "enable-tun": true, "enable-fake-dns": true, "execute-config-as-is": true,
        "tls-tricks": {"enable-fragment": true, "mixed-sni-case": true, "enable-padding": true},
        "chain-status": "extra_security", "extra-security": {"mode": "profile"},
        "remote-dns-domain-strategy": "prefer_ipv4",
        "direct-dns-domain-strategy": "ipv6_only", "ipv6-mode": "prefer_ipv6", "region": "ir",
        "direct-dns-address": "quic://dns.example"})"));
    auto profile = oneSocksProfile();
    // The route section has content and is reported, while the empty dns object asks for nothing
    // and must not be.
    profile["route"] = {{"final", "a"}};
    profile["dns"] = Json::object();
    const auto result = translateEngineConfig(profile, options, EngineListeners{}, {}, oneSocksProfile());
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(
        result->unexpressed,
        (std::vector<std::string>{
            unsupported("the profile's route section"),
            "IPv6 mode prefer_ipv6: preferring one address family is not supported by the engine", unsupported("TUN"),
            unsupported("fake DNS"), unsupported("running the configuration as it is"),
            unsupported("TLS fragmentation"), unsupported("mixed SNI case"), unsupported("TLS padding"),
            unsupported("remote DNS domain strategy prefer_ipv4"), unsupported("direct DNS domain strategy ipv6_only"),
            "region ir: routing its IP addresses direct is not supported by the engine",
            unsupported("direct DNS over quic")}));
    const auto& config = result->config;
    // A preference between address families cannot be expressed, so the direct outbound falls back
    // to using both, in contrast to the UseIPv4 of the default record.
    EXPECT_EQ((*withTag(config["outbounds"], "direct"))["settings"], Json({{"domainStrategy", "UseIP"}}));
    // "local" as the remote resolver becomes the engine's "localhost". The direct one over quic is
    // only named as unexpressed and gets no entry.
    EXPECT_EQ(structure(config["dns"]), nlohmann::json::parse(R"({"servers": ["localhost"], "tag": "dns-in"})"));
    // Only the address half of the region is lost: its domains are still routed direct, by the
    // country's top-level domain.
    EXPECT_EQ(structure(config["routing"]["rules"][1]),
              nlohmann::json::parse(R"({"type": "field", "domain": ["domain:ir"], "outboundTag": "direct"})"));
}

TEST(EngineOptionsTest, AStoredPerAppListIsNamedAsNotRoutedByApplication) {
    const std::string line = unsupported("per-app proxy (exclude list): routing by application");
    // The same options are translated twice, once as the default record has them and once with a
    // list set. The first run proves that the line is not always there, the second that it appears
    // exactly once.
    auto options = defaultOptions();
    const auto without = translateEngineConfig(oneSocksProfile(), options, EngineListeners{});
    ASSERT_TRUE(without) << without.error();
    EXPECT_EQ(std::ranges::count(without->unexpressed, line), 0);
    options["per-app-proxy-mode"] = "exclude";
    const auto with = translateEngineConfig(oneSocksProfile(), options, EngineListeners{});
    ASSERT_TRUE(with) << with.error();
    EXPECT_EQ(std::ranges::count(with->unexpressed, line), 1);
}

TEST(EngineOptionsTest, LogLevelsMapToTheEngines) {
    // Seven levels fold into four: trace is served as debug, and fatal and panic as error, the
    // nearest that is not quieter than asked. "warn" also changes its spelling to "warning".
    for (const auto& [level, expected] : std::vector<std::pair<std::string, std::string>>{{"trace", "debug"},
                                                                                          {"debug", "debug"},
                                                                                          {"info", "info"},
                                                                                          {"warn", "warning"},
                                                                                          {"error", "error"},
                                                                                          {"fatal", "error"},
                                                                                          {"panic", "error"}}) {
        const auto result = translateEngineConfig(oneSocksProfile(), {{"log-level", level}}, EngineListeners{});
        EXPECT_EQ(result->config["log"]["loglevel"], expected) << level;
    }
}

// Keeps the order of the inbounds, so the comparison in the next test also proves that there is no
// further one.
std::vector<std::string> inboundTags(const Json& config) {
    std::vector<std::string> tags;
    for (const auto& inbound : config["inbounds"]) {
        tags.push_back(inbound["tag"]);
    }
    return tags;
}

TEST(EngineOptionsTest, WithoutTheMixedPortOnlyTheEnginesOwnInboundsListen) {
    // Switching off the mixed port has to remove the user's inbound in both places. A rule that
    // still named "socks-in" would refer to an inbound that does not exist, so the rules are
    // searched as text, whichever rule it might stand in.
    const auto result = translateEngineConfig(oneSocksProfile(), {{"enable-mixed-port", false}}, measuredListeners());
    EXPECT_EQ(inboundTags(result->config), (std::vector<std::string>{"api-in", "probe-1"}));
    const auto rules = result->config["routing"]["rules"].dump();
    EXPECT_EQ(rules.find("socks-in"), std::string::npos);
}

// The one inbound the mixed port hands its clients to listens on loopback and asks for the run's key, whether the user
// shares with the LAN or not: the sharing password is the mixed port's to check and never reaches the engine, and no
// HTTP inbound reads a client's head.
TEST(EngineOptionsTest, TheUserInboundAsksForTheRunsKeyOnly) {
    // The whole inbound is compared, not just its address and key, so an added member such as
    // sniffing or stream settings would be noticed as well.
    const auto socksInbound = nlohmann::json::parse(R"({"tag": "socks-in", "listen": "127.0.0.1", "port": 21080,
        "protocol": "trojan", "settings": {"clients": [{"password": "0123456789abcdef0123456789abcdef"}]}})");
    // The three records change the sharing switch and the sharing password, and the expected
    // inbound stays the same for all of them. The last one has an empty password, which must not
    // lead to an inbound without the run's key.
    for (const auto& sharing :
         {nlohmann::json{{"allow-connection-from-lan", true}, {"lan-sharing-password", "hunter2"}},
          nlohmann::json{{"allow-connection-from-lan", false}, {"lan-sharing-password", "hunter2"}},
          nlohmann::json{{"allow-connection-from-lan", true}, {"lan-sharing-password", ""}}}) {
        const auto result = translateEngineConfig(oneSocksProfile(), sharing, measuredListeners());
        ASSERT_TRUE(result) << result.error();
        const auto& inbounds = result->config["inbounds"];
        EXPECT_EQ(structure(*withTag(inbounds, "socks-in")), socksInbound) << sharing.dump();
        EXPECT_EQ(withTag(inbounds, "http-in"), nullptr) << sharing.dump();
        // Searches the complete configuration as text, because the sharing password could turn up
        // in any inbound, account or rule.
        EXPECT_EQ(result->config.dump().find("hunter2"), std::string::npos) << sharing.dump();
    }
}

// One pair of resolver addresses and what becomes of it. "dns" is the whole expected section, in
// which the remote resolver comes first as a plain string and the direct one second as an object.
struct DnsCase {
    std::string name;
    std::string remote;
    std::string direct;
    std::string dns;
    std::string directRule; // the routing rule sending DNS to the direct resolver, if any
    friend void PrintTo(const DnsCase& value, std::ostream* out) { *out << value.name; }
};

class DnsTest : public ::testing::TestWithParam<DnsCase> {};

TEST_P(DnsTest, ResolversTheEngineTakes) {
    const nlohmann::json options{{"remote-dns-address", GetParam().remote}, {"direct-dns-address", GetParam().direct}};
    const auto result = translateEngineConfig(oneSocksProfile(), options, EngineListeners{});
    ASSERT_TRUE(result) << result.error();
    EXPECT_THAT(result->unexpressed, ::testing::IsEmpty());
    EXPECT_EQ(structure(result->config["dns"]), nlohmann::json::parse(GetParam().dns));
    // These listeners set no API port and no probe directory, so no rule for them comes first and
    // the DNS rules start at index 0. Without a rule for the direct resolver the general one,
    // which sends queries to "select", has to be there instead.
    const auto& first = result->config["routing"]["rules"][0];
    if (GetParam().directRule.empty()) {
        EXPECT_EQ(structure(first),
                  nlohmann::json::parse(R"({"type": "field", "inboundTag": ["dns-in"], "outboundTag": "select"})"));
    } else {
        EXPECT_EQ(structure(first), nlohmann::json::parse(GetParam().directRule));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DnsTest,
    ::testing::Values(
        DnsCase{"PlainAndUdp", "8.8.8.8", "udp://1.1.1.1:5353",
                R"({"servers": ["8.8.8.8", {"address": "1.1.1.1", "port": 5353}], "tag": "dns-in"})",
                R"({"type": "field", "inboundTag": ["dns-in"], "ip": ["1.1.1.1"], "outboundTag": "direct"})"},
        DnsCase{"HttpsGoesDirectWithoutRouting", "https://dns.example/dns-query", "https://1.1.1.1/dns-query",
                R"({"servers": ["https://dns.example/dns-query", {"address": "https+local://1.1.1.1/dns-query"}],
                    "tag": "dns-in"})",
                ""},
        DnsCase{"LocalAndIpv6", "udp://[2001:db8::1]", "local",
                R"({"servers": ["2001:db8::1", {"address": "localhost"}], "tag": "dns-in"})", ""}),
    [](const auto& info) { return info.param.name; });

// build fills in a rule that is already enabled, comes first and is named "mine", and may overrule
// any of that, as the disabled case does. A rule is either served in full or named with a reason
// and left out, so a case with a reason expects an empty list.
struct RuleCase {
    std::string name;
    std::function<void(config::Rule&)> build;
    std::string rules;                 // what the engine gets
    std::optional<std::string> reason; // the line naming the rule the engine cannot serve
    friend void PrintTo(const RuleCase& value, std::ostream* out) { *out << value.name; }
};

class RouteRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RouteRuleTest, BecomesTheEnginesRulesOrIsNamed) {
    config::RouteRule rules;
    auto* rule = rules.add_rules();
    rule->set_list_order(0);
    rule->set_enabled(true);
    rule->set_name("mine");
    GetParam().build(*rule);
    // The rule passes through the codec into the JSON form in which the option record carries it,
    // so these cases also depend on the names and enum values written there.
    const nlohmann::json options{{"route-rule", nlohmann::json(RouteRuleCodec::toProto3Json(rules))}};
    const auto result = translateEngineConfig(oneSocksProfile(), options, EngineListeners{});
    ASSERT_TRUE(result) << result.error();
    auto produced = structure(result->config["routing"]["rules"]);
    // No DNS addresses, API port or probe directory are given, so the mixed port's rule is the
    // only one besides those of the case. Taking it off leaves an empty list, not null, which is
    // what "[]" compares with.
    produced.erase(produced.end() - 1); // the mixed port's own rule
    EXPECT_EQ(produced, nlohmann::json::parse(GetParam().rules));
    if (GetParam().reason) {
        // Exactly one line is allowed, even if the rule has several conditions.
        EXPECT_THAT(result->unexpressed, ::testing::ElementsAre(*GetParam().reason));
    } else {
        EXPECT_THAT(result->unexpressed, ::testing::IsEmpty());
    }
}

// Open port ranges are completed at the ends: ":100" becomes "1-100" and "6000:" becomes
// "6000-65535", while 0 and 70000 are invalid. A rule without an outbound goes to "select". A rule
// whose only setting is a network of "all" has no condition and would match everything, so it is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Rules, RouteRuleTest,
    ::testing::Values(
        RuleCase{"Domains",
                 [](config::Rule& rule) {
                     // The four ways to match a domain differ only in their prefix for the engine:
                     // "full:" for the exact name, "domain:" for the name with its subdomains,
                     // none for a keyword and "regexp:" for an expression. They share one list, in
                     // which any entry is enough for a match.
                     rule.set_outbound(config::direct);
                     rule.add_domain("a.example");
                     rule.add_domain_suffix("b.example");
                     rule.add_domain_keyword("tracker");
                     rule.add_domain_regex("^c\\.");
                 },
                 R"([{"type": "field", "domain": ["full:a.example", "domain:b.example", "tracker", "regexp:^c\\."],
                      "outboundTag": "direct"}])",
                 std::nullopt},
        RuleCase{"DomainOrAddressWithPortAndNetwork",
                 [](config::Rule& rule) {
                     // The engine requires all conditions of one rule to hold, while here a domain
                     // or an address is enough. The rule is therefore written twice, once with the
                     // domain and once with the address, and both copies repeat the network and
                     // the ports, which have to hold in either case.
                     rule.set_outbound(config::block);
                     rule.add_domain_suffix("ads.example");
                     rule.add_ip_cidr("10.0.0.0/8");
                     rule.add_port_range("443");
                     rule.add_port_range("1000:2000");
                     rule.add_port_range(":100");
                     rule.set_network(config::udp);
                 },
                 R"([{"type": "field", "network": "udp", "port": "443,1000-2000,1-100",
                      "domain": ["domain:ads.example"], "outboundTag": "block"},
                     {"type": "field", "network": "udp", "port": "443,1000-2000,1-100", "ip": ["10.0.0.0/8"],
                      "outboundTag": "block"}])",
                 std::nullopt},
        RuleCase{"ProxyByProtocol",
                 [](config::Rule& rule) {
                     rule.set_outbound(config::proxy);
                     rule.add_protocol(config::tls);
                     rule.add_protocol(config::bittorrent);
                 },
                 R"([{"type": "field", "protocol": ["tls", "bittorrent"], "outboundTag": "select"}])", std::nullopt},
        RuleCase{"Process",
                 [](config::Rule& rule) {
                     // The domain alone could be expressed, but serving just that part would catch
                     // the connections of every other program too. The rule is dropped as a whole
                     // and named.
                     rule.add_domain("a.example");
                     rule.add_process_name("firefox");
                 },
                 "[]", "route rule \"mine\": process rules are not supported by the engine"},
        RuleCase{"RemoteRuleSet",
                 [](config::Rule& rule) {
                     // The first set can be served, as the cases below show, and the second
                     // cannot. One set that is not supported is enough to drop the rule, and the
                     // reason names that set.
                     rule.add_rule_set("geoip-private");
                     rule.add_rule_set("https://rules.example/ads.srs");
                 },
                 "[]", "route rule \"mine\": rule set https://rules.example/ads.srs is not supported by the engine"},
        RuleCase{"BypassLan",
                 [](config::Rule& rule) {
                     // One set stands for domain names and the other for addresses, so they become
                     // two rules for the same reason as a domain beside an address does. The lists
                     // are written out in the rule itself, and the engine needs no rule-set file
                     // for them.
                     rule.set_outbound(config::direct);
                     rule.add_rule_set("geosite-private");
                     rule.add_rule_set("geoip-private");
                 },
                 R"([{"type": "field", "domain": ["domain:localhost", "domain:local", "domain:home.arpa", "domain:lan",
                                                 "domain:internal", "domain:localdomain"], "outboundTag": "direct"},
                     {"type": "field", "ip": ["0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8",
                                              "169.254.0.0/16", "172.16.0.0/12", "192.168.0.0/16", "224.0.0.0/4",
                                              "255.255.255.255/32", "::/128", "::1/128", "fc00::/7", "fe80::/10",
                                              "ff00::/8"], "outboundTag": "direct"}])",
                 std::nullopt},
        RuleCase{"PrivateAddressesBesideTheRulesOwn",
                 [](config::Rule& rule) {
                     // Both conditions are about the destination address, so they join in one list
                     // and one rule, the rule's own network first.
                     rule.set_outbound(config::block);
                     rule.add_ip_cidr("203.0.113.0/24");
                     rule.add_rule_set("geoip-private");
                 },
                 R"([{"type": "field", "ip": ["203.0.113.0/24", "0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10",
                                              "127.0.0.0/8", "169.254.0.0/16", "172.16.0.0/12", "192.168.0.0/16",
                                              "224.0.0.0/4", "255.255.255.255/32", "::/128", "::1/128", "fc00::/7",
                                              "fe80::/10", "ff00::/8"], "outboundTag": "block"}])",
                 std::nullopt},
        RuleCase{"SourceAddressAndPort",
                 [](config::Rule& rule) {
                     // Source conditions narrow a rule instead of widening it: address, port and
                     // domain stand together in one rule and all have to hold.
                     rule.set_outbound(config::direct);
                     rule.add_source_ip_cidr("192.168.0.0/16");
                     rule.add_source_ip_cidr("fd00::/8");
                     rule.add_source_port_range("5000");
                     rule.add_source_port_range("6000:");
                     rule.add_domain("a.example");
                 },
                 R"([{"type": "field", "source": ["192.168.0.0/16", "fd00::/8"], "sourcePort": "5000,6000-65535",
                      "domain": ["full:a.example"], "outboundTag": "direct"}])",
                 std::nullopt},
        RuleCase{"SourcePortAlone", [](config::Rule& rule) { rule.add_source_port_range("5000"); },
                 R"([{"type": "field", "sourcePort": "5000", "outboundTag": "select"}])", std::nullopt},
        RuleCase{"BadSourcePort", [](config::Rule& rule) { rule.add_source_port_range("0"); }, "[]",
                 "route rule \"mine\": port range 0 is invalid"},
        RuleCase{"Quic", [](config::Rule& rule) { rule.add_protocol(config::quic); }, "[]",
                 "route rule \"mine\": protocol quic rules are not supported by the engine"},
        RuleCase{"DirectWithFragment",
                 [](config::Rule& rule) {
                     rule.set_outbound(config::direct_with_fragment);
                     rule.add_domain("a.example");
                 },
                 "[]", "route rule \"mine\": outbound direct_with_fragment is not supported by the engine"},
        RuleCase{"BadPort", [](config::Rule& rule) { rule.add_port_range("70000"); }, "[]",
                 "route rule \"mine\": port range 70000 is invalid"},
        RuleCase{"NoCondition", [](config::Rule& rule) { rule.set_network(config::all); }, "[]",
                 "route rule \"mine\": rules without a condition are not supported by the engine"},
        RuleCase{"Disabled",
                 [](config::Rule& rule) {
                     // The process condition would be named as unsupported if the rule were on. A
                     // rule that is switched off gives neither a rule nor a line, since nothing
                     // the user relies on is missing.
                     rule.set_enabled(false);
                     rule.add_process_name("firefox");
                 },
                 "[]", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(EngineOptionsTest, RulesFollowTheirListOrderAndProtocolRulesSniff) {
    config::RouteRule rules;
    // The rules are added in the opposite of their list order, so that keeping the order of
    // insertion would fail. They set no "enabled" at all and are still expected in the result.
    for (const auto& [order, domain] : {std::pair{2u, "second.example"}, std::pair{1u, "first.example"}}) {
        auto* rule = rules.add_rules();
        rule->set_list_order(order);
        rule->add_domain(domain);
    }
    // Index 0 is the rule added first, "second.example". Matching by protocol requires the inbound
    // to look into the connection, so this one condition has to switch on sniffing for the user's
    // inbound.
    rules.mutable_rules(0)->add_protocol(config::http);
    const nlohmann::json options{{"route-rule", nlohmann::json(RouteRuleCodec::toProto3Json(rules))}};
    const auto result = translateEngineConfig(oneSocksProfile(), options, measuredListeners());
    ASSERT_TRUE(result) << result.error();
    const auto& routing = result->config["routing"]["rules"];
    // Indices 0 and 1 belong to the API and the single probe, as these listeners set both; no DNS
    // address is given, so the user's rules follow at once.
    EXPECT_EQ(routing[2]["domain"], Json({"full:first.example"}));
    EXPECT_EQ(routing[3]["domain"], Json({"full:second.example"}));
    EXPECT_EQ(structure((*withTag(result->config["inbounds"], "socks-in"))["sniffing"]),
              nlohmann::json::parse(R"({"enabled": true, "destOverride": ["http", "tls"]})"));
}

TEST(EngineOptionsTest, OnlyARuleBySourceMakesTheUserInboundsTakeTheClientsAddressFromTheMixedPort) {
    // The third case has a source condition in a rule that is off, so looking only for the
    // condition and not at the switch would give the wrong answer.
    const struct {
        const char* name;
        bool enabled;
        bool withSource;
        bool bySource;
    } cases[] = {{"no rule by source", true, false, false},
                 {"a rule by source", true, true, true},
                 {"a rule by source switched off", false, true, false}};
    for (const auto& c : cases) {
        config::RouteRule rules;
        auto* rule = rules.add_rules();
        rule->set_enabled(c.enabled);
        rule->add_domain("a.example");
        if (c.withSource) {
            rule->add_source_ip_cidr("127.0.0.2/32");
        }
        const nlohmann::json options{{"route-rule", nlohmann::json(RouteRuleCodec::toProto3Json(rules))}};
        const auto result = translateEngineConfig(oneSocksProfile(), options, measuredListeners());
        ASSERT_TRUE(result) << result.error();
        // The flag in the result and acceptProxyProtocol on the inbound have to change together.
        // With the PROXY protocol the header comes before everything else: a listener that expects
        // it cannot read a connection without one, and one that does not would take the header for
        // the client's own data.
        EXPECT_EQ(result->clientAddressHeader, c.bySource) << c.name;
        const auto& inbound = *withTag(result->config["inbounds"], "socks-in");
        EXPECT_EQ(inbound.contains("streamSettings"), c.bySource) << c.name;
        if (c.bySource) {
            EXPECT_EQ(structure(inbound["streamSettings"]),
                      nlohmann::json::parse(R"({"tcpSettings": {"acceptProxyProtocol": true}})"));
        }
    }
}

TEST(EngineOptionsTest, DirectRulesResolveThroughTheDirectResolverAndDestinationsResolveRemotely) {
    config::RouteRule rules;
    auto* rule = rules.add_rules();
    rule->set_outbound(config::direct);
    rule->add_domain_suffix("home.example");
    const nlohmann::json options{{"route-rule", nlohmann::json(RouteRuleCodec::toProto3Json(rules))},
                                 {"remote-dns-address", "8.8.8.8"},
                                 {"direct-dns-address", "1.1.1.1"},
                                 {"resolve-destination", true}};
    const auto result = translateEngineConfig(oneSocksProfile(), options, EngineListeners{});
    ASSERT_TRUE(result) << result.error();
    // Index 1 is the direct resolver, after the remote one. It gets the domains of the direct
    // rules in the engine's notation, so names that are routed direct are also resolved there and
    // not through the proxy.
    EXPECT_EQ(structure(result->config["dns"]["servers"][1]),
              nlohmann::json::parse(R"({"address": "1.1.1.1", "domains": ["domain:home.example"]})"));
    EXPECT_EQ(result->config["routing"]["domainStrategy"], "IPIfNonMatch");

    // Without the remote resolver, resolving every destination would tell the direct one every proxied name.
    auto withoutRemote = options;
    // The remote resolver over TLS is not one the engine takes, so only the direct resolver is
    // left while destinations are still asked to be resolved. The option is then dropped and
    // named.
    withoutRemote["remote-dns-address"] = "tls://8.8.8.8";
    const auto direct = translateEngineConfig(oneSocksProfile(), withoutRemote, EngineListeners{});
    EXPECT_FALSE(direct->config["routing"].contains("domainStrategy"));
    EXPECT_THAT(direct->unexpressed, ::testing::Contains(unsupported("resolving destinations without the remote DNS")));
}

// ---- The engine itself ----

class EngineAcceptsTest : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so machines without the engine report
    // these tests as skipped and not as failed. The certificate is copied next to where the engine
    // runs, because the TLS outbounds of the matrix name it by a relative path.
    void SetUp() override {
        if (!QFile::exists(QStringLiteral("/usr/bin/v2ray"))) {
            GTEST_SKIP() << "v2ray is not installed";
        }
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(ENGINE_FIXTURE_DIR "/cert.pem"), folder.filePath("cert.pem")));
    }

    // The engine's own check of a configuration, fed on standard input as the core feeds it.
    void expectAccepted(const corelib::EngineConfig& config) {
        // Several steps here use ASSERT, which returns only from this helper; the calling test
        // goes on after it. The engine runs in the temporary folder so that "cert.pem" is found.
        QProcess engine;
        engine.setWorkingDirectory(folder.path());
        engine.start(QStringLiteral("/usr/bin/v2ray"),
                     {QStringLiteral("-test"), QStringLiteral("-config"), QStringLiteral("stdin:")});
        ASSERT_TRUE(engine.waitForStarted());
        engine.write(QByteArray::fromStdString(config.config.dump()));
        // Reading from "stdin:" ends only when the channel is closed. Without this the engine
        // would wait for more input and the test would fail at the 30 second limit.
        engine.closeWriteChannel();
        ASSERT_TRUE(engine.waitForFinished(30000));
        // Exit code 0 is the engine's verdict that the configuration can be loaded. Both output
        // channels go into the failure message, since the code alone does not say what was
        // rejected.
        EXPECT_EQ(engine.exitCode(), 0) << engine.readAllStandardOutput().toStdString()
                                        << engine.readAllStandardError().toStdString();
    }

    // Same ports and key as measuredListeners, but with a real directory for the probe sockets, as
    // the engine may have to create them there.
    EngineListeners listeners() const {
        const auto path = folder.path().toStdString();
        return {.inboundPort = 21080,
                .password = "0123456789abcdef0123456789abcdef",
                .apiPort = 21085,
                .probeDirectory = path};
    }

    // Deleted with its contents when the fixture object goes. GoogleTest makes a new object for
    // each test, so no test sees the sockets or files of another.
    QTemporaryDir folder;
};

TEST_F(EngineAcceptsTest, TheTranslatedProfiles) {
    std::string lines;
    for (const auto& link : fixture("profile-links.json")) {
        lines += link.get<std::string>() + "\n";
    }
    // One profile as it is stored and one that comes out of the link parser. Both run with the
    // default option record, so the inbounds, resolvers and rules it brings are checked by the
    // engine as well.
    for (const auto& profile : {fixture("profile-singbox.json"), *corelib::configFromProfile(lines)}) {
        const auto result = translateEngineConfig(profile, defaultOptions(), listeners());
        ASSERT_TRUE(result) << result.error();
        expectAccepted(*result);
    }
}

TEST_F(EngineAcceptsTest, EveryOptionAndRuleItExpresses) {
    // Puts as many kinds of conditions as possible into one rule, where all of them have to hold;
    // it need not match any real connection, as only the engine's parsing is tested. Process
    // rules, remote sets and quic are left out, since they would drop the rule.
    config::RouteRule rules;
    auto* rule = rules.add_rules();
    rule->set_outbound(config::direct);
    rule->add_domain("a.example");
    rule->add_domain_suffix("b.example");
    rule->add_domain_keyword("tracker");
    rule->add_domain_regex("^c\\.");
    rule->add_ip_cidr("10.0.0.0/8");
    rule->add_port_range("1000:2000");
    rule->set_network(config::tcp);
    rule->add_protocol(config::tls);
    rule->add_source_ip_cidr("192.168.0.0/16");
    rule->add_source_port_range("5000:6000");
    auto* bypassLan = rules.add_rules();
    bypassLan->set_list_order(1);
    bypassLan->set_outbound(config::direct);
    bypassLan->add_rule_set("geosite-private");
    bypassLan->add_rule_set("geoip-private");
    auto options = defaultOptions();
    // These resolvers were picked from the forms the engine takes. Unlike the default record's
    // remote one they reach the configuration, and with them the setting that resolves
    // destinations.
    options.update(nlohmann::json{{"route-rule", nlohmann::json(RouteRuleCodec::toProto3Json(rules))},
                                  {"remote-dns-address", "https://dns.example/dns-query"},
                                  {"direct-dns-address", "udp://1.1.1.1:53"},
                                  {"resolve-destination", true},
                                  {"allow-connection-from-lan", true},
                                  {"lan-sharing-password", "secret"},
                                  {"region", "ir"},
                                  {"log-level", "debug"}});
    auto profile = fixture("profile-singbox.json");
    // Adds a detour, which the fixture does not bring as part of this test. The tag "vmess-ws" has
    // to be one that the fixture's profile holds and that can be served, or this outbound would be
    // refused and its proxySettings never reach the engine.
    profile["outbounds"].push_back(Json::parse(R"({"type": "shadowsocks", "tag": "chained", "server": "127.0.0.1",
        "server_port": 20002, "method": "aes-256-gcm", "password": "p", "detour": "vmess-ws"})"));
    const auto result = translateEngineConfig(profile, options, listeners());
    ASSERT_TRUE(result) << result.error();
    expectAccepted(*result);
}

// The engine's API inbound listens before the API itself runs, the longer the more listeners start: a client that comes
// that early (the core asking whether the engine runs) finds an outbound and causes no warning.
TEST_F(EngineAcceptsTest, AClientOfTheApiBeforeTheApiRunsCausesNoWarning) {
    // Each served outbound brings a probe inbound, so two thousand of them stretch the time in
    // which the API's port already listens but the API is not yet running. With a single outbound
    // that time could pass before a client gets in.
    Json profile{{"outbounds", Json::array()}};
    for (int i = 0; i < 2000; ++i) {
        profile["outbounds"].push_back(
            {{"type", "socks"}, {"tag", "s" + std::to_string(i)}, {"server", "127.0.0.1"}, {"server_port", 1080}});
    }
    auto ports = listeners();
    // Here the engine really opens its ports, unlike in the "-test" runs, so the fixed numbers
    // from listeners() are replaced by reserved ones. Both objects live until the end of the test.
    const ReservedPort inbound;
    const ReservedPort api;
    ports.inboundPort = inbound.port();
    ports.apiPort = api.port();
    // The level must let warnings through, because a missing warning is what the test goes by. The
    // line with " started" that ends the wait has to pass it too.
    const auto result = translateEngineConfig(profile, nlohmann::json{{"log-level", "warn"}}, ports);
    ASSERT_TRUE(result) << result.error();

    QProcess engine;
    // Start message and warnings may come on different channels; merged, one buffer holds both.
    engine.setProcessChannelMode(QProcess::MergedChannels);
    engine.start(QStringLiteral("/usr/bin/v2ray"), {QStringLiteral("-config"), QStringLiteral("stdin:")});
    ASSERT_TRUE(engine.waitForStarted());
    engine.write(QByteArray::fromStdString(result->config.dump()));
    engine.closeWriteChannel();
    QByteArray output;
    int answered = 0;
    QElapsedTimer running;
    running.start();
    // A generous limit that only catches an engine that never starts.
    while (!output.contains(" started") && running.elapsed() < 60000 && engine.state() == QProcess::Running) {
        // Connecting works only once the API's port listens, so failed attempts are simply
        // repeated on the next pass. The bytes sent are the opening of an HTTP/2 connection, as a
        // gRPC client would send it, which gives the engine a connection to route.
        if (const auto client = connectLoopback(ports.apiPort); client.valid()) {
            ++answered;
            sendAll(client, "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n");
        }
        // There is no event loop here, so this call is what lets QProcess take in output and
        // notice an exit. The wait of 1 ms keeps the passes short, so that many clients fall into
        // the time before the API runs.
        engine.waitForReadyRead(1);
        output += engine.readAll();
    }
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
    // Reads what was written between the last pass and the exit, since a warning could be among
    // it.
    output += engine.readAll();
    // These two checks give the last one its meaning: had the engine never started or no client
    // got through, the warning would be missing for the wrong reason.
    ASSERT_TRUE(output.contains(" started")) << output.toStdString();
    EXPECT_GT(answered, 0);
    EXPECT_FALSE(output.contains("non existing tag")) << output.toStdString();
}

TEST_F(EngineAcceptsTest, EveryMeasuredTransport) {
    Json profile{{"outbounds", Json::array()}};
    for (const auto& matrixCase : matrixCases()) {
        // The case names serve as tags, which keeps them distinct in the shared profile.
        profile["outbounds"].push_back(matrixOutbound(matrixCase, matrixCase.name));
    }
    const auto result = translateEngineConfig(profile, nlohmann::json::object(), listeners());
    ASSERT_TRUE(result) << result.error();
    // All outbounds have to be listed and none refused before the engine is asked. A refused one
    // would be absent from the configuration, and the engine would then accept it without having
    // seen that transport.
    EXPECT_EQ(result->outbounds.size(), matrixCases().size());
    EXPECT_TRUE(std::ranges::all_of(result->outbounds, [](const auto& outbound) { return !outbound.refusal; }));
    expectAccepted(*result);
}

} // namespace
} // namespace zelno::test
