/*
 * Turns a sing-box style profile and the option record into one configuration for the engine. Each
 * outbound is translated or refused with a reason, then DetourResolver refuses those whose detour
 * cannot be carried, and translateEngineConfig assembles inbounds, outbounds, routing rules and
 * DNS from the rest, placing a chain profile last. Three kinds of failure are kept apart: a fault
 * of the whole profile ends the translation, a refused outbound stays listed with its reason, and
 * an option or route rule that cannot be expressed is noted in `unexpressed`. Rules match in
 * order, so the order of appending matters.
 */
#include "engine_config.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <span>

namespace zelno::corelib {
namespace {

using Json = nlohmann::ordered_json;
using Reason = std::string;

// Shared ending of the refusal texts. refusedKind cuts exactly this suffix off again to group the
// reasons, so a reason that words it differently is listed in full.
const std::string kUnsupported = " is not supported by the engine";

// Tag under which the engine's own DNS queries enter the routing, so that rules can tell them from
// the user's traffic.
constexpr std::string_view kDnsInboundTag = "dns-in";

// A value taken from the profile or the options, fit to sit inside one short log line.
std::string shown(std::string_view value) {
    // Each byte outside printable ASCII becomes one question mark, so a two-byte UTF-8 letter
    // shows as two. A value of 41 bytes comes out as its first 40 and three dots, 43 in all.
    constexpr std::size_t kLimit = 40;
    std::string out;
    for (const char c : value.substr(0, kLimit)) {
        out += c >= 0x20 && c < 0x7f ? c : '?';
    }
    if (value.size() > kLimit) {
        out += "...";
    }
    return out;
}

// Absent, null, false, zero, empty, or a sub-object switched off: a field that asks for nothing.
bool isUnset(const Json& value) {
    // An object counts as unset when it is empty or has "enabled": false, whatever else it holds;
    // one without "enabled" asks for something. So a profile may carry a switched-off multiplex or
    // transport block without being refused for it.
    if (value.is_object()) {
        const auto enabled = value.find("enabled");
        return value.empty() || (enabled != value.end() && enabled->is_boolean() && !enabled->get<bool>());
    }
    return value.is_null() || value == false || value == 0 || value == "" || (value.is_array() && value.empty());
}

std::optional<std::string> unknownKey(const Json& object, std::initializer_list<std::string_view> known) {
    // Gives the first such key in the profile's own order, which ordered_json keeps. A key that is
    // unknown but unset passes, so a refusal names only something the profile really asks for.
    for (const auto& [key, value] : object.items()) {
        if (std::ranges::find(known, key) == known.end() && !isUnset(value)) {
            return key;
        }
    }
    return std::nullopt;
}

std::optional<std::string> stringAt(const Json& object, const char* key) {
    // A value of another type is treated like an absent one. Callers that must tell the two apart
    // look at the member themselves, as the port and alter_id checks do.
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::string stringOr(const Json& object, const char* key, std::string fallback = {}) {
    return stringAt(object, key).value_or(std::move(fallback));
}

bool flag(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A sing-box list field written either as one string or as a list of strings.
std::expected<std::vector<std::string>, Reason> stringList(const Json& object, const char* key,
                                                           const std::string& owner) {
    // An absent or null field gives an empty list and counts as success, while a single element
    // that is no string fails the whole field.
    std::vector<std::string> items;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return items;
    }
    if (it->is_string()) {
        items.push_back(it->get<std::string>());
        return items;
    }
    if (!it->is_array()) {
        return std::unexpected(owner + " field " + key + " is invalid");
    }
    for (const auto& item : *it) {
        if (!item.is_string()) {
            return std::unexpected(owner + " field " + key + " is invalid");
        }
        items.push_back(item.get<std::string>());
    }
    return items;
}

// ---- Outbounds ----

struct Translated {
    Json outbound;
    // Tag the outbound dials through, empty without one. It is kept beside the outbound because
    // DetourResolver has to check it before it may become the outbound's proxySettings.
    std::string detour;
};

std::expected<Json, Reason> tlsSettings(const Json& tls) {
    if (!tls.is_object()) {
        return std::unexpected(std::string("TLS settings are invalid"));
    }
    // REALITY is named before the uTLS fingerprint that usually comes with it.
    if (const auto reality = tls.find("reality"); reality != tls.end() && !isUnset(*reality)) {
        return std::unexpected("TLS option reality" + kUnsupported);
    }
    // The switch itself is in the list because streamSettings has already looked at it. Another
    // key that asks for something ends in a refusal, since leaving it out would connect with
    // different TLS than the profile describes.
    if (const auto key =
            unknownKey(tls, {"enabled", "server_name", "insecure", "alpn", "certificate_path", "certificate"})) {
        return std::unexpected("TLS option " + shown(*key) + kUnsupported);
    }
    Json settings = Json::object();
    if (const auto name = stringAt(tls, "server_name"); name && !name->empty()) {
        settings["serverName"] = *name;
    }
    if (flag(tls, "insecure")) {
        settings["allowInsecure"] = true;
    }
    const auto alpn = stringList(tls, "alpn", "TLS");
    if (!alpn) {
        return std::unexpected(alpn.error());
    }
    if (!alpn->empty()) {
        settings["alpn"] = *alpn;
    }
    // A certificate of the profile's own is the only one trusted, as sing-box does.
    auto certificates = Json::array();
    if (const auto path = stringAt(tls, "certificate_path"); path && !path->empty()) {
        certificates.push_back({{"certificateFile", *path}, {"usage", "verify"}});
    }
    // Inline certificates may be one string or a list of lines, and both reach the engine as a
    // list. When the profile gives a path as well, both entries are kept.
    const auto pem = stringList(tls, "certificate", "TLS");
    if (!pem) {
        return std::unexpected(pem.error());
    }
    if (!pem->empty()) {
        certificates.push_back({{"certificate", *pem}, {"usage", "verify"}});
    }
    // Without a certificate in the profile neither key is written, and the system's roots stay in
    // force.
    if (!certificates.empty()) {
        settings["disableSystemRoot"] = true;
        settings["certificates"] = std::move(certificates);
    }
    return settings;
}

// Writes the transport into `stream` and returns nothing, or returns the reason for a refusal.
// Each branch touches `stream` only after its last check, so a refused transport leaves it as it
// was.
std::optional<Reason> addTransport(const Json& transport, bool withTls, Json& stream) {
    if (!transport.is_object()) {
        return "transport settings are invalid";
    }
    const auto type = stringOr(transport, "type");
    // Used only once `type` has matched a known transport, which is why the message takes it
    // without shown(); the unknown type at the end of the function goes through shown().
    const auto refuseKey = [&](std::initializer_list<std::string_view> known) -> std::optional<Reason> {
        if (const auto key = unknownKey(transport, known)) {
            return "transport " + type + " field " + shown(*key) + kUnsupported;
        }
        return std::nullopt;
    };
    if (type == "ws") {
        if (auto refusal = refuseKey({"type", "path", "headers"})) {
            return refusal;
        }
        Json ws = Json::object();
        if (const auto path = stringAt(transport, "path"); path && !path->empty()) {
            ws["path"] = *path;
        }
        Json headers = Json::object();
        // Headers must be an object of plain strings. One value of another kind, such as a list,
        // refuses the transport instead of dropping that header.
        if (const auto it = transport.find("headers"); it != transport.end() && !it->is_null()) {
            if (!it->is_object()) {
                return "transport ws field headers is invalid";
            }
            for (const auto& [name, value] : it->items()) {
                if (!value.is_string()) {
                    return "transport ws field headers is invalid";
                }
                headers[name] = value;
            }
        }
        ws["headers"] = std::move(headers);
        stream["network"] = "ws";
        stream["wsSettings"] = std::move(ws);
        return std::nullopt;
    }
    if (type == "http") {
        if (auto refusal = refuseKey({"type", "host", "path"})) {
            return refusal;
        }
        // The engine's HTTP/2 transport runs only inside TLS.
        if (!withTls) {
            return "transport http without TLS" + kUnsupported;
        }
        Json http = Json::object();
        if (const auto path = stringAt(transport, "path"); path && !path->empty()) {
            http["path"] = *path;
        }
        const auto hosts = stringList(transport, "host", "transport http");
        if (!hosts) {
            return hosts.error();
        }
        if (!hosts->empty()) {
            http["host"] = *hosts;
        }
        stream["network"] = "h2";
        stream["httpSettings"] = std::move(http);
        return std::nullopt;
    }
    if (type == "quic") {
        if (auto refusal = refuseKey({"type"})) {
            return refusal;
        }
        stream["network"] = "quic";
        stream["quicSettings"] = {{"security", "none"}, {"header", {{"type", "none"}}}};
        return std::nullopt;
    }
    if (type == "kcp") {
        if (auto refusal = refuseKey({"type", "header_type", "seed"})) {
            return refusal;
        }
        static constexpr std::string_view kHeaders[] = {"none", "srtp", "utp", "wechat-video", "dtls", "wireguard"};
        // A missing header type becomes "none", which is in the list above, so the check needs no
        // case of its own for it.
        const auto header = stringOr(transport, "header_type", "none");
        if (std::ranges::find(kHeaders, header) == std::end(kHeaders)) {
            return "transport kcp header " + shown(header) + kUnsupported;
        }
        Json kcp{{"header", {{"type", header}}}};
        if (const auto seed = stringAt(transport, "seed"); seed && !seed->empty()) {
            kcp["seed"] = *seed;
        }
        stream["network"] = "kcp";
        stream["kcpSettings"] = std::move(kcp);
        return std::nullopt;
    }
    return "transport " + shown(type) + kUnsupported;
}

std::expected<Json, Reason> streamSettings(const Json& outbound, const std::string& type) {
    // Plain TCP is the starting point, and this exact object is what translateOutbound and
    // placeChain compare with to learn that an outbound has neither TLS nor a transport. A further
    // default key here would make both of them see a wrapped stream.
    Json stream{{"network", "tcp"}};
    const auto tls = outbound.find("tls");
    // sing-box reads TLS settings only when they are switched on.
    const bool withTls = tls != outbound.end() && tls->is_object() && flag(*tls, "enabled");
    const auto transport = outbound.find("transport");
    // The transport is judged first and has to know about TLS, since http runs only inside it.
    // When both parts are unsupported, the reason names the transport.
    if (transport != outbound.end() && !isUnset(*transport)) {
        if (auto refusal = addTransport(*transport, withTls, stream)) {
            return std::unexpected(*refusal);
        }
    }
    if (withTls) {
        if (type == "http") {
            return std::unexpected("TLS on http outbounds" + kUnsupported);
        }
        auto settings = tlsSettings(*tls);
        if (!settings) {
            return std::unexpected(settings.error());
        }
        stream["security"] = "tls";
        stream["tlsSettings"] = std::move(*settings);
    }
    return stream;
}

Json userCredentials(const Json& outbound, const char* userKey, const char* passwordKey) {
    Json users = Json::array();
    const auto user = stringOr(outbound, userKey);
    const auto password = stringOr(outbound, passwordKey);
    // One of the two is enough for a user entry. With neither, the list stays empty and the caller
    // writes no users member.
    if (!user.empty() || !password.empty()) {
        users.push_back({{"user", user}, {"pass", password}});
    }
    return users;
}

// Checks go from the coarse to the fine: protocol, multiplex, unknown fields, server and port, the
// protocol's own values, then transport and TLS. The first failure is the reason returned. The
// detour comes back unresolved, because only DetourResolver sees the other outbounds.
std::expected<Translated, Reason> translateOutbound(const Json& outbound) {
    const auto type = stringOr(outbound, "type");
    static constexpr std::string_view kCommon[] = {"type", "tag", "server", "server_port", "detour"};
    static const std::map<std::string, std::vector<std::string_view>, std::less<>> kFields{
        {"vless", {"uuid", "flow", "tls", "transport"}},
        {"vmess", {"uuid", "security", "alter_id", "tls", "transport"}},
        {"trojan", {"password", "tls", "transport"}},
        {"shadowsocks", {"method", "password"}},
        {"socks", {"version", "username", "password"}},
        {"http", {"username", "password", "tls"}},
    };
    const auto fields = kFields.find(type);
    if (fields == kFields.end()) {
        return std::unexpected("protocol " + shown(type) + kUnsupported);
    }
    // Checked ahead of the field loop, which would put the protocol's name in front. This way the
    // reason reads the same for each protocol, and noServedOutbound lists it once.
    if (const auto it = outbound.find("multiplex"); it != outbound.end() && !isUnset(*it)) {
        return std::unexpected("multiplex" + kUnsupported);
    }
    for (const auto& [key, value] : outbound.items()) {
        if (std::ranges::find(kCommon, key) == std::end(kCommon) &&
            std::ranges::find(fields->second, key) == fields->second.end() && !isUnset(value)) {
            return std::unexpected(type + " field " + shown(key) + kUnsupported);
        }
    }
    const auto server = stringOr(outbound, "server");
    const auto portValue = outbound.find("server_port");
    // The port must be a JSON integer from 1 to 65535: 443 passes, while the text "443", 0 and
    // 70000 are refused. The range is tested on the wide type, before the narrower read below.
    if (server.empty() || portValue == outbound.end() || !portValue->is_number_integer() ||
        portValue->get<long long>() < 1 || portValue->get<long long>() > 65535) {
        return std::unexpected(type + " outbound lacks its server or port");
    }
    const auto port = portValue->get<std::uint32_t>();

    Json settings;
    if (type == "vless" || type == "vmess") {
        const auto uuid = stringOr(outbound, "uuid");
        if (uuid.empty()) {
            return std::unexpected(type + " outbound lacks its uuid");
        }
        Json user{{"id", uuid}};
        if (type == "vless") {
            user["encryption"] = "none";
        } else {
            static constexpr std::string_view kCiphers[] = {"auto", "aes-128-gcm", "chacha20-poly1305", "none", "zero"};
            const auto cipher = stringOr(outbound, "security", "auto");
            if (std::ranges::find(kCiphers, cipher) == std::end(kCiphers)) {
                return std::unexpected("vmess security " + shown(cipher) + kUnsupported);
            }
            // An absent alter_id means 0. A present one must be a non-negative integer, so null or
            // a text refuses the outbound.
            const auto alterId = outbound.find("alter_id");
            if (alterId != outbound.end() && (!alterId->is_number_integer() || alterId->get<long long>() < 0)) {
                return std::unexpected(std::string("vmess field alter_id is invalid"));
            }
            user["alterId"] = alterId == outbound.end() ? 0 : alterId->get<std::uint32_t>();
            user["security"] = cipher;
        }
        settings = {{"vnext", {{{"address", server}, {"port", port}, {"users", {user}}}}}};
    } else if (type == "trojan") {
        settings = {{"servers", {{{"address", server}, {"port", port}, {"password", stringOr(outbound, "password")}}}}};
    } else if (type == "shadowsocks") {
        static constexpr std::string_view kMethods[] = {"aes-128-gcm", "aes-256-gcm", "chacha20-ietf-poly1305"};
        const auto method = stringOr(outbound, "method");
        if (std::ranges::find(kMethods, method) == std::end(kMethods)) {
            return std::unexpected("shadowsocks method " + shown(method) + kUnsupported);
        }
        settings = {{"servers",
                     {{{"address", server},
                       {"port", port},
                       {"method", method},
                       {"password", stringOr(outbound, "password")}}}}};
    } else {
        if (type == "socks") {
            if (const auto version = stringOr(outbound, "version", "5"); version != "5") {
                return std::unexpected("SOCKS version " + shown(version) + kUnsupported);
            }
        }
        Json entry{{"address", server}, {"port", port}};
        if (auto users = userCredentials(outbound, "username", "password"); !users.empty()) {
            entry["users"] = std::move(users);
        }
        settings = {{"servers", {entry}}};
    }

    Json translated{{"tag", stringOr(outbound, "tag")}, {"protocol", type}, {"settings", std::move(settings)}};
    // The field list of shadowsocks holds neither TLS nor a transport, so one that is set has been
    // refused already and no streamSettings are written. That is why the detour check below can
    // leave it out.
    const bool layered = type != "shadowsocks";
    if (layered) {
        auto stream = streamSettings(outbound, type);
        if (!stream) {
            return std::unexpected(stream.error());
        }
        translated["streamSettings"] = std::move(*stream);
    }
    // Only vless gets here with a flow, since the field loop refuses it for the other types. The
    // check follows the stream settings, so an outbound with both REALITY and a flow is refused
    // for REALITY.
    if (const auto flow = stringOr(outbound, "flow"); !flow.empty()) {
        return std::unexpected("flow " + shown(flow) + kUnsupported);
    }
    auto detour = stringOr(outbound, "detour");
    // Through a detour the engine leaves out the outbound's own TLS and transport, so it would send in the clear
    // what the profile asks to wrap.
    if (!detour.empty() && layered && translated["streamSettings"] != Json{{"network", "tcp"}}) {
        return std::unexpected("a detour with TLS or a transport" + kUnsupported);
    }
    return Translated{std::move(translated), std::move(detour)};
}

// ---- Option record ----

const nlohmann::json& member(const nlohmann::json& options, const char* key) {
    // The shared null lets lookups be chained: member(member(options, "unblocker"), "profile")
    // gives null when either level is missing. Otherwise the reference points into `options`,
    // which must outlive it.
    static const nlohmann::json kNull;
    const auto it = options.find(key);
    return it == options.end() ? kNull : *it;
}

bool optionFlag(const nlohmann::json& options, const char* key) {
    const auto& value = member(options, key);
    return value.is_boolean() && value.get<bool>();
}

std::string optionText(const nlohmann::json& options, const char* key) {
    const auto& value = member(options, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

bool isIpAddress(const std::string& text) {
    // Sixteen bytes hold an IPv6 address, the longer of the two forms; only the return values are
    // used. Host names and addresses in brackets fail both calls.
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

struct DnsServer {
    // A plain string, or an object with address and port when the port is not 53. The caller turns
    // a string into an object when it has to add domains.
    Json entry;
    std::string ip; // set for plain DNS to an address, which routing can send direct
};

// "local", a bare address, udp://address[:port] and https:// are what the engine's DNS takes.
std::expected<DnsServer, Reason> dnsServer(const std::string& address, bool direct, const std::string& which) {
    if (address == "local") {
        return DnsServer{"localhost", {}};
    }
    if (isIpAddress(address)) {
        return DnsServer{address, address};
    }
    const auto schemeEnd = address.find("://");
    const auto scheme = schemeEnd == std::string::npos ? std::string() : address.substr(0, schemeEnd);
    if (scheme == "https") {
        // For the direct resolver the scheme becomes https+local, which the engine sends out
        // itself without asking the routing rules; the rest of the address is kept. `ip` stays
        // empty, so no routing rule is added for it.
        return DnsServer{direct ? "https+local" + address.substr(schemeEnd) : address, {}};
    }
    if (scheme == "udp") {
        auto host = address.substr(schemeEnd + 3);
        std::string digits;
        // host, host:port, [v6] or [v6]:port
        if (host.starts_with('[')) {
            // After the bracket there may be nothing or a colon. For [v6]:5353 the digits are read
            // first, because `host` is then cut down to the address between the brackets.
            const auto close = host.find(']');
            if (close == std::string::npos || (close + 1 < host.size() && host[close + 1] != ':')) {
                return std::unexpected(which + " DNS address is invalid");
            }
            digits = close + 1 < host.size() ? host.substr(close + 2) : std::string();
            host = host.substr(1, close - 1);
        } else if (const auto colon = host.find(':'); colon != std::string::npos && host.rfind(':') == colon) {
            // Reached only with exactly one colon, as in host:port. Several colons mean an IPv6
            // address without brackets, which is kept whole and gets port 53.
            digits = host.substr(colon + 1);
            host.resize(colon);
        }
        unsigned port = 53;
        if (!digits.empty()) {
            // from_chars stops at the first character that is no digit, so comparing `end` with
            // the end of the text is what refuses 53x. A number too large for `port` sets the
            // error.
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
            if (error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) {
                return std::unexpected(which + " DNS address is invalid");
            }
        }
        // Only a literal address passes, not a host name: the routing rule that sends the direct
        // resolver's queries out matches on this address.
        if (!isIpAddress(host)) {
            return std::unexpected(which + " DNS address is invalid");
        }
        return DnsServer{port == 53 ? Json(host) : Json{{"address", host}, {"port", port}}, host};
    }
    if (scheme.empty()) {
        return std::unexpected(which + " DNS address" + kUnsupported);
    }
    return std::unexpected(which + " DNS over " + shown(scheme) + kUnsupported);
}

// The engine has fewer levels, so neighbours are merged. Any other text, an absent option
// included, becomes warning.
std::string logLevel(const std::string& level) {
    if (level == "trace" || level == "debug") {
        return "debug";
    }
    if (level == "info") {
        return "info";
    }
    if (level == "error" || level == "fatal" || level == "panic") {
        return "error";
    }
    return "warning";
}

// ---- Routing rules ----

struct RuleTranslation {
    std::vector<Json> rules;
    // Names that rules send direct, in the engine's own notation. They become the domains that the
    // direct resolver is asked for.
    std::vector<std::string> directDomains;
    // Set when a rule asks for a protocol, which the engine can tell only from the first bytes of
    // a connection; userInbound then turns sniffing on.
    bool sniffs = false;
    // Set when a rule asks for the client's address or port. The inbound then expects a PROXY
    // protocol header, because the local hop in front of it would otherwise hide the client.
    bool bySource = false;
};

// The two rule sets the engine holds without a data file: private and local host names (localhost, mDNS, the
// residential home.arpa and the names home routers hand out) and the address ranges that never leave the local network
// (unspecified, private, shared, loopback, link-local, multicast and broadcast).
constexpr std::string_view kPrivateNames[] = {"domain:localhost", "domain:local",    "domain:home.arpa",
                                              "domain:lan",       "domain:internal", "domain:localdomain"};
constexpr std::string_view kPrivateRanges[] = {"0.0.0.0/8",          "10.0.0.0/8",    "100.64.0.0/10",  "127.0.0.0/8",
                                               "169.254.0.0/16",     "172.16.0.0/12", "192.168.0.0/16", "224.0.0.0/4",
                                               "255.255.255.255/32", "::/128",        "::1/128",        "fc00::/7",
                                               "fe80::/10",          "ff00::/8"};

// Turns from:to into the engine's from-to and fills in an open side: ":3000" gives 1-3000 and
// "60000:" gives 60000-65535, while "443" and "443:443" both give 443. The empty text needs its
// own test, or it would come out as 1-65535.
std::expected<std::string, Reason> portRange(const std::string& range) {
    const auto colon = range.find(':');
    auto from = colon == std::string::npos ? range : range.substr(0, colon);
    auto to = colon == std::string::npos ? range : range.substr(colon + 1);
    if (from.empty()) {
        from = "1";
    }
    if (to.empty()) {
        to = "65535";
    }
    const auto valid = [](const std::string& digits) {
        unsigned port = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        return error == std::errc() && end == digits.data() + digits.size() && port >= 1 && port <= 65535;
    };
    if (range.empty() || !valid(from) || !valid(to)) {
        return std::unexpected("port range " + shown(range) + " is invalid");
    }
    return from == to ? from : from + "-" + to;
}

std::expected<std::string, Reason> portList(const Json& rule, const char* key) {
    std::string ports;
    // The list is read without a check, here and in translateRule. translateRules calls
    // listsAreStrings first, and a caller that skipped it would make this access undefined for a
    // malformed list.
    const auto ranges = *stringList(rule, key, "route rule");
    for (const auto& range : ranges) {
        auto port = portRange(range);
        if (!port) {
            return std::unexpected(port.error());
        }
        ports += (ports.empty() ? "" : ",") + *port;
    }
    return ports;
}

// Gives one or two engine rules, or refuses the rule whole. A refused rule leaves `translation`
// unchanged, so it turns on neither sniffing nor the client address header and adds no name for
// DNS.
std::expected<std::vector<Json>, Reason> translateRule(const Json& rule, RuleTranslation& translation) {
    const auto nonEmpty = [&](const char* key) {
        const auto it = rule.find(key);
        return it != rule.end() && !isUnset(*it);
    };
    if (nonEmpty("package_name") || nonEmpty("process_name") || nonEmpty("process_path")) {
        return std::unexpected("process rules are not supported by the engine");
    }
    std::vector<std::string> domains;
    auto ips = *stringList(rule, "ip_cidr", "route rule");
    const auto sets = *stringList(rule, "rule_set", "route rule");
    // The two built-in sets are unfolded into the rule's own domains and addresses. One unknown
    // set refuses the whole rule even when the others are known, because the rest would match less
    // than the rule asks for.
    for (const auto& set : sets) {
        if (set == "geosite-private") {
            domains.insert(domains.end(), std::begin(kPrivateNames), std::end(kPrivateNames));
        } else if (set == "geoip-private") {
            ips.insert(ips.end(), std::begin(kPrivateRanges), std::end(kPrivateRanges));
        } else {
            return std::unexpected("rule set " + shown(set) + kUnsupported);
        }
    }
    // A missing outbound means proxy. That is written as the fixed select tag, which placeChain
    // later looks for to lead the same traffic through an extra-security path.
    const auto outbound = stringOr(rule, "outbound", "proxy");
    std::string outboundTag;
    if (outbound == "proxy") {
        outboundTag = kEngineSelectTag;
    } else if (outbound == "direct") {
        outboundTag = kEngineDirectTag;
    } else if (outbound == "block") {
        outboundTag = kEngineBlockTag;
    } else {
        return std::unexpected("outbound " + shown(outbound) + kUnsupported);
    }
    Json conditions{{"type", "field"}};
    if (const auto network = stringOr(rule, "network", "all"); network == "tcp" || network == "udp") {
        conditions["network"] = network;
    }
    const auto ports = portList(rule, "port_range");
    if (!ports) {
        return std::unexpected(ports.error());
    }
    if (!ports->empty()) {
        conditions["port"] = *ports;
    }
    if (const auto sources = *stringList(rule, "source_ip_cidr", "route rule"); !sources.empty()) {
        conditions["source"] = sources;
    }
    const auto sourcePorts = portList(rule, "source_port_range");
    if (!sourcePorts) {
        return std::unexpected(sourcePorts.error());
    }
    if (!sourcePorts->empty()) {
        conditions["sourcePort"] = *sourcePorts;
    }
    if (const auto protocols = stringList(rule, "protocol", "route rule"); !protocols->empty()) {
        static constexpr std::string_view kSniffed[] = {"tls", "http", "bittorrent"};
        for (const auto& protocol : *protocols) {
            if (std::ranges::find(kSniffed, protocol) == std::end(kSniffed)) {
                return std::unexpected("protocol " + shown(protocol) + " rules are not supported by the engine");
            }
        }
        conditions["protocol"] = *protocols;
        translation.sniffs = true;
    }
    const auto addDomains = [&](const char* key, std::string_view prefix) {
        const auto values = *stringList(rule, key, "route rule");
        for (const auto& value : values) {
            domains.push_back(std::string(prefix) + value);
        }
    };
    // full: matches the exact name, domain: the name and its subdomains, regexp: a pattern, and a
    // text without a prefix matches names that contain it.
    addDomains("domain", "full:");
    addDomains("domain_suffix", "domain:");
    addDomains("domain_keyword", "");
    addDomains("domain_regex", "regexp:");

    if (conditions.contains("source") || conditions.contains("sourcePort")) {
        translation.bySource = true;
    }

    // sing-box matches a domain or an address; the engine asks for all conditions of one rule at once.
    std::vector<Json> rules;
    // With both domains and addresses the rule is written twice, each copy with the same network,
    // port and source conditions. Domain a, range b and port 443 give one rule for a with 443 and
    // one for b with 443; a single rule would need a and b to match together.
    if (!domains.empty()) {
        auto domainRule = conditions;
        domainRule["domain"] = domains;
        rules.push_back(std::move(domainRule));
        // Only direct rules add names, and they do so whatever other conditions they have.
        // translateEngineConfig has the direct resolver answer for these names.
        if (outboundTag == kEngineDirectTag) {
            translation.directDomains.insert(translation.directDomains.end(), domains.begin(), domains.end());
        }
    }
    if (!ips.empty()) {
        auto ipRule = conditions;
        ipRule["ip"] = ips;
        rules.push_back(std::move(ipRule));
    }
    if (rules.empty()) {
        // A size of one means that only `type` is there, so the rule would match all traffic, and
        // it is refused. A rule with nothing but a port, say, is kept as it stands.
        if (conditions.size() == 1) {
            return std::unexpected(std::string("rules without a condition are not supported by the engine"));
        }
        rules.push_back(std::move(conditions));
    }
    for (auto& each : rules) {
        each["outboundTag"] = outboundTag;
    }
    return rules;
}

bool listsAreStrings(const Json& rule) {
    // Has to name each key that portList and translateRule read from stringList unchecked. A key
    // added there must be added here too.
    for (const auto* key :
         {"package_name", "process_name", "process_path", "rule_set", "port_range", "protocol", "ip_cidr",
          "source_ip_cidr", "source_port_range", "domain", "domain_suffix", "domain_keyword", "domain_regex"}) {
        if (const auto it = rule.find(key); it != rule.end() && !stringList(rule, key, "route rule")) {
            return false;
        }
    }
    return true;
}

RuleTranslation translateRules(const nlohmann::json& options, std::vector<std::string>& unexpressed) {
    RuleTranslation result;
    const auto& routeRule = member(options, "route-rule");
    const auto rulesIt = routeRule.is_object() ? routeRule.find("rules") : routeRule.end();
    if (!routeRule.is_object() || rulesIt == routeRule.end() || !rulesIt->is_array()) {
        return result;
    }
    std::vector<Json> rules;
    for (const auto& rule : *rulesIt) {
        if (rule.is_object()) {
            rules.push_back(Json(rule));
        }
    }
    // A missing, negative or non-integer list_order counts as 0. The sort is stable, so rules with
    // equal numbers keep the order of the option record, which matters because the first matching
    // rule decides.
    const auto order = [](const Json& rule) {
        const auto it = rule.find("list_order");
        return it != rule.end() && it->is_number_integer() && it->get<long long>() >= 0 ? it->get<std::uint64_t>() : 0;
    };
    std::ranges::stable_sort(rules, {}, order);
    for (const auto& rule : rules) {
        // Only an explicit false switches a rule off; one without the member is active. A disabled
        // rule is skipped before its checks, so it is not reported as unexpressed.
        if (const auto enabled = rule.find("enabled"); enabled != rule.end() && *enabled == false) {
            continue;
        }
        const auto name = stringOr(rule, "name");
        // A rule without a name is called by its list_order, which reads "0" when it has none.
        const auto label = "route rule \"" + shown(name.empty() ? std::to_string(order(rule)) : name) + "\": ";
        if (!listsAreStrings(rule)) {
            unexpressed.push_back(label + "the rule is invalid");
            continue;
        }
        auto translated = translateRule(rule, result);
        if (!translated) {
            unexpressed.push_back(label + translated.error());
            continue;
        }
        std::ranges::move(*translated, std::back_inserter(result.rules));
    }
    return result;
}

// The region's own top-level domain goes direct; its address ranges would need a downloaded data file.
std::optional<std::string> regionDomain(const nlohmann::json& options, std::vector<std::string>& unexpressed) {
    const auto region = optionText(options, "region");
    // Two lower-case letters are taken as the region: de gives domain:de. Any other text, an empty
    // one included, adds neither a rule nor a note.
    if (region.size() != 2 || !std::ranges::all_of(region, [](char c) { return c >= 'a' && c <= 'z'; })) {
        return std::nullopt;
    }
    unexpressed.push_back("region " + region + ": routing its IP addresses direct" + kUnsupported);
    return "domain:" + region;
}

// Names each switch of the object that is on.
void nameSwitchedOn(const nlohmann::json& object, std::initializer_list<std::pair<const char*, const char*>> switches,
                    std::vector<std::string>& unexpressed) {
    for (const auto& [key, what] : switches) {
        if (optionFlag(object, key)) {
            unexpressed.push_back(what + kUnsupported);
        }
    }
}

void nameUnexpressedOptions(const nlohmann::json& options, std::vector<std::string>& unexpressed) {
    nameSwitchedOn(options,
                   {{"enable-tproxy-port", "the tproxy port"},
                    {"enable-redirect-port", "the redirect port"},
                    {"enable-direct-port", "the direct port"},
                    {"enable-tun", "TUN"},
                    {"enable-clash-api", "the Clash API"},
                    {"enable-fake-dns", "fake DNS"},
                    {"independent-dns-cache", "an independent DNS cache"},
                    {"execute-config-as-is", "running the configuration as it is"}},
                   unexpressed);
    // member() gives null when "tls-tricks" is absent, and optionFlag then finds no switch on, so
    // no check is needed here.
    nameSwitchedOn(member(options, "tls-tricks"),
                   {{"enable-fragment", "TLS fragmentation"},
                    {"mixed-sni-case", "mixed SNI case"},
                    {"enable-padding", "TLS padding"}},
                   unexpressed);
    if (const auto perApp = optionText(options, "per-app-proxy-mode"); !perApp.empty()) {
        unexpressed.push_back("per-app proxy (" + shown(perApp) + " list): routing by application" + kUnsupported);
    }
    for (const auto& [key, which] :
         {std::pair{"remote-dns-domain-strategy", "remote"}, std::pair{"direct-dns-domain-strategy", "direct"}}) {
        if (const auto strategy = optionText(options, key); !strategy.empty()) {
            unexpressed.push_back(std::string(which) + " DNS domain strategy " + shown(strategy) + kUnsupported);
        }
    }
}

std::string freedomStrategy(const nlohmann::json& options, std::vector<std::string>& unexpressed) {
    // An empty result leaves the direct outbound without a domainStrategy. The two preferences
    // become UseIP, which takes either family, and are noted as unexpressed; the two exclusive
    // modes are expressed in full and need no note.
    const auto mode = optionText(options, "ipv6-mode");
    if (mode == "ipv4_only") {
        return "UseIPv4";
    }
    if (mode == "ipv6_only") {
        return "UseIPv6";
    }
    if (mode == "prefer_ipv4" || mode == "prefer_ipv6") {
        unexpressed.push_back("IPv6 mode " + mode + ": preferring one address family" + kUnsupported);
        return "UseIP";
    }
    return {};
}

Json userInbound(std::string_view tag, const char* protocol, std::uint16_t port, Json settings,
                 const RuleTranslation& rules) {
    // Listens on loopback only, since what connects here is the mixed port on the same machine and
    // not the user's programs themselves.
    Json inbound{{"tag", tag},
                 {"listen", "127.0.0.1"},
                 {"port", port},
                 {"protocol", protocol},
                 {"settings", std::move(settings)}};
    if (rules.sniffs) {
        inbound["sniffing"] = {{"enabled", true}, {"destOverride", {"http", "tls"}}};
    }
    // Once this is set, whoever connects has to send the header first. translateEngineConfig hands
    // the same flag out as clientAddressHeader, and the two must stay equal or the connections
    // would be misread.
    if (rules.bySource) {
        inbound["streamSettings"] = {{"tcpSettings", {{"acceptProxyProtocol", true}}}};
    }
    return inbound;
}

// ---- Profile ----

struct ProfileOutbound {
    std::string tag;
    std::string type;
    // The engine's outbound with its detour, or why it is refused. error() may be read only from a
    // refused one, so readers test it first.
    std::expected<Translated, Reason> translated;
};

// A type missing from this list counts as a proxy even when it is unknown. translateOutbound then
// refuses it by name, so it shows up with a reason instead of vanishing.
bool isProxyType(const std::string& type) {
    static constexpr std::string_view kNonProxy[] = {"selector", "urltest", "direct", "block", "dns"};
    return std::ranges::find(kNonProxy, type) == std::end(kNonProxy);
}

// Real chains have two or three hops; each hop is one more outbound every connection goes through.
constexpr std::size_t kMaxDetourHops = 8;

// Refuses each outbound whose detour chain loops, is too long, or reaches an absent, refused or non-proxy link, with
// the reason.
class DetourResolver {
public:
    DetourResolver(std::vector<ProfileOutbound>& proxies, const std::map<std::string, std::string>& otherTypes)
        : proxies_(proxies)
        , otherTypes_(otherTypes) {
        for (std::size_t i = 0; i < proxies.size(); ++i) {
            // The map and the memo hold positions in `proxies`, so the vector must not be
            // reordered or shortened while the resolver is in use. Callers make one, call
            // resolve() once and drop it.
            byTag_[proxies[i].tag] = i;
        }
    }

    void resolve() {
        // Loops and overlong chains are collected first and refused afterwards, because a refusal
        // changes later walks. With a through b and b through a, refusing a at once would end the
        // walk from b at a refused link, and b would no longer be seen as part of a loop.
        std::vector<std::pair<std::size_t, Reason>> unserved;
        for (std::size_t i = 0; i < proxies_.size(); ++i) {
            if (!proxies_[i].translated) {
                continue;
            }
            if (const auto chain = chainOf(proxies_[i]); chain == Chain::Loops) {
                unserved.emplace_back(i, "detour chain loops");
            } else if (chain == Chain::TooLong) {
                unserved.emplace_back(i, "detour chain is longer than " + std::to_string(kMaxDetourHops) + " hops");
            }
        }
        for (auto& [i, reason] : unserved) {
            proxies_[i].translated = std::unexpected(std::move(reason));
        }
        // With loops gone, each refusal spreads to the outbounds that dial through the refused
        // one. The proxySettings are written only after that, so they are set on outbounds that
        // are still served.
        for (std::size_t i = 0; i < proxies_.size(); ++i) {
            if (const auto refusal = refusalOf(i)) {
                proxies_[i].translated = std::unexpected(*refusal);
            }
        }
        // A detour to a direct outbound is no detour at all; the others go through the engine's proxy settings.
        for (auto& proxy : proxies_) {
            if (proxy.translated && byTag_.contains(proxy.translated->detour)) {
                proxy.translated->outbound["proxySettings"] = {{"tag", proxy.translated->detour}};
            }
        }
    }

private:
    enum class Chain { Ends, Loops, TooLong };

    // Walks at most the hops a chain may have, so a profile of long chains costs time in proportion to its size.
    Chain chainOf(const ProfileOutbound& proxy) const {
        std::set<std::string> seen{proxy.tag};
        std::size_t hops = 0;
        // With a limit of 8, the eighth detour is still followed and a ninth one to another proxy
        // gives TooLong. The loop test comes before the limit, so a loop of nine outbounds is
        // still named as a loop, while one of ten is refused as too long.
        for (auto detour = proxy.translated->detour; !detour.empty(); ++hops) {
            const auto next = byTag_.find(detour);
            // An absent, non-proxy or refused link ends the walk without a verdict, because
            // refusalOf gives the exact reason for it later.
            if (next == byTag_.end() || !proxies_[next->second].translated) {
                return Chain::Ends;
            }
            if (!seen.insert(detour).second) {
                return Chain::Loops;
            }
            if (hops == kMaxDetourHops) {
                return Chain::TooLong;
            }
            detour = proxies_[next->second].translated->detour;
        }
        return Chain::Ends;
    }

    // Loops are refused first, so this recursion ends.
    std::optional<Reason> refusalOf(std::size_t index) {
        // Each outbound is judged once, even when hundreds dial through the same one. Success is
        // remembered too, as an empty reason.
        if (const auto known = memo_.find(index); known != memo_.end()) {
            return known->second;
        }
        const auto& proxy = proxies_[index];
        std::optional<Reason> refusal;
        if (!proxy.translated) {
            refusal = proxy.translated.error();
        } else if (const auto& detour = proxy.translated->detour; !detour.empty()) {
            if (const auto other = otherTypes_.find(detour); other != otherTypes_.end()) {
                if (other->second != "direct") {
                    refusal = "detour \"" + shown(detour) + "\" is no proxy";
                }
            } else if (const auto next = byTag_.find(detour); next == byTag_.end()) {
                refusal = "detour \"" + shown(detour) + "\" does not exist";
            } else if (const auto inner = refusalOf(next->second)) {
                // Reasons nest from the outside in, as in: detour "b" cannot be served: protocol
                // tuic is not supported by the engine. refusedKind searches for this wording, so
                // the two texts must change together.
                refusal = "detour \"" + shown(detour) + "\" cannot be served: " + *inner;
            }
        }
        memo_[index] = refusal;
        return refusal;
    }

    std::vector<ProfileOutbound>& proxies_;
    const std::map<std::string, std::string>& otherTypes_;
    std::map<std::string, std::size_t> byTag_;
    std::map<std::size_t, std::optional<Reason>> memo_;
};

// What a refusal says the engine cannot serve: "protocol tuic" of "protocol tuic is not supported by the engine", what
// the detour cannot serve of one through a detour, any other reason as it is.
std::string refusedKind(std::string_view reason) {
    constexpr std::string_view kThroughDetour = " cannot be served: ";
    // The last occurrence is taken, since a chain of detours repeats the phrase and only the
    // innermost reason says what the engine lacks.
    if (const auto inner = reason.rfind(kThroughDetour); inner != std::string_view::npos) {
        reason.remove_prefix(inner + kThroughDetour.size());
    }
    if (reason.ends_with(kUnsupported)) {
        reason.remove_suffix(kUnsupported.size());
    }
    return std::string(reason);
}

// Names what the engine cannot serve once each, rather than every outbound: a subscription of one kind holds hundreds.
std::string noServedOutbound(const std::vector<ProfileOutbound>& proxies) {
    constexpr std::size_t kNamed = 5;
    std::vector<std::string> kinds;
    for (const auto& proxy : proxies) {
        // Reads error() without a check, so this may be called only when each of the proxies is
        // refused, as its callers make sure. An empty list is allowed and gives the bare sentence.
        if (auto kind = refusedKind(proxy.translated.error()); std::ranges::find(kinds, kind) == kinds.end()) {
            kinds.push_back(std::move(kind));
        }
    }
    std::string reason = "no outbound the engine can serve";
    if (kinds.empty()) {
        return reason;
    }
    reason += " (";
    // The first five kinds are written in the order they were met; a sixth shows only as dots.
    for (std::size_t i = 0; i < kinds.size() && i < kNamed; ++i) {
        reason += (i == 0 ? "" : ", ") + kinds[i];
    }
    if (kinds.size() > kNamed) {
        reason += ", ...";
    }
    return reason + ")";
}

// The option record's member of an active chain level ("extra-security" or "unblocker"), else nothing.
const char* activeChainLevel(const nlohmann::json& options) {
    // The option's value has an underscore where the member has a hyphen: extra_security leads to
    // "extra-security". Another status, or none, means that no chain level is active.
    const auto status = optionText(options, "chain-status");
    return status == "extra_security" ? "extra-security" : status == "unblocker" ? "unblocker" : nullptr;
}

// The outside tunnel that the active chain level goes through, when the engine cannot reach it. Connecting without
// it would leave the user believing in a hop that is not there.
std::optional<std::string> unservedChain(const nlohmann::json& options) {
    const auto* level = activeChainLevel(options);
    if (level == nullptr) {
        return std::nullopt;
    }
    const auto mode = optionText(member(options, level), "mode");
    // Only the two outside tunnels are refused here. Mode "profile" passes and is served later
    // through chainPath and placeChain.
    if (mode != "warp" && mode != "psiphon") {
        return std::nullopt;
    }
    return "the " + optionText(options, "chain-status") + " chain through " + (mode == "warp" ? "WARP" : "Psiphon") +
           kUnsupported;
}

// A tag the configuration gives its own parts; the chain profile's prefix is the engine's only in the main profile.
bool isReservedTag(std::string_view tag, std::string_view prefix) {
    static constexpr std::string_view kReserved[] = {kEngineSelectTag, kEngineDirectTag, kEngineBlockTag,
                                                     kEngineApiTag};
    // With an empty prefix the tag belongs to the main profile, where the chain prefix is
    // forbidden, or it could collide with an outbound of the chain. For the chain profile the
    // prefix is its own and allowed.
    return std::ranges::find(kReserved, tag) != std::end(kReserved) ||
           (prefix.empty() && tag.starts_with(kEngineChainPrefix));
}

// The outbounds of one profile. The chain profile's tags carry a prefix, so they never meet the main profile's.
struct ProfileOutbounds {
    std::vector<ProfileOutbound> proxies;
    std::map<std::string, std::string> otherTypes;
    std::string selectorDefault;
};

// Each proxy outbound translated or refused with its reason. `through` is the detour of every proxy that has none of
// its own (or only a direct one): the unblocker's outbound that carries the main profile's connections.
std::expected<ProfileOutbounds, Reason> profileOutbounds(const Json& profile, const std::string& prefix,
                                                         const std::string& through) {
    ProfileOutbounds result;
    std::set<std::string> tags;
    // Copied one at a time below, not all at once: a profile's outbounds may be megabytes.
    std::vector<const Json*> proxies;
    // The first pass checks tags and sorts out the non-proxies without translating anything. An
    // entry without a tag or type, or with a repeated tag, fails the whole profile, because
    // detours and routing rules find outbounds by tag.
    for (const auto& outbound : profile["outbounds"]) {
        const auto tag = outbound.is_object() ? stringOr(outbound, "tag") : std::string();
        const auto type = outbound.is_object() ? stringOr(outbound, "type") : std::string();
        if (tag.empty() || type.empty()) {
            return std::unexpected(std::string("an outbound lacks its \"type\" or \"tag\""));
        }
        if (!tags.insert(tag).second) {
            return std::unexpected("duplicate outbound tag \"" + shown(tag) + "\"");
        }
        if (!isProxyType(type)) {
            result.otherTypes[prefix + tag] = type;
            // The first selector with a non-empty default wins. It is only a preference, since the
            // outbound it names may still be refused.
            if (type == "selector" && result.selectorDefault.empty()) {
                result.selectorDefault = stringOr(outbound, "default");
            }
            continue;
        }
        proxies.push_back(&outbound);
    }
    if (!result.selectorDefault.empty()) {
        result.selectorDefault.insert(0, prefix);
    }
    // The second pass needs otherTypes complete: a detour may name a direct outbound that stands
    // further down the list, and only one known to be direct is replaced by `through`.
    for (const Json* original : proxies) {
        Json outbound = *original;
        const auto tag = prefix + stringOr(outbound, "tag");
        const auto type = stringOr(outbound, "type");
        // A reserved tag refuses just this outbound and not the profile, unlike the tag faults of
        // the first pass.
        if (isReservedTag(tag, prefix)) {
            result.proxies.push_back({tag, type, std::unexpected("tag " + tag + " is reserved by the engine")});
            continue;
        }
        auto detour = stringOr(outbound, "detour");
        if (!detour.empty()) {
            detour.insert(0, prefix);
        }
        // With the unblocker active this sets the detour before translation, so translateOutbound
        // also refuses an outbound with TLS or a transport, which could not be wrapped through it.
        // A detour to another proxy stays, and that proxy leads on to the unblocker.
        if (const auto other = result.otherTypes.find(detour);
            !through.empty() && (detour.empty() || (other != result.otherTypes.end() && other->second == "direct"))) {
            detour = through;
        }
        outbound["tag"] = tag;
        if (!detour.empty()) {
            outbound["detour"] = detour;
        }
        result.proxies.push_back({tag, type, translateOutbound(outbound)});
    }
    return result;
}

// The chain profile's outbound that the chain goes through: its selector's default when served, else its first served
// one; with the outbounds it goes through in turn, itself first.
std::expected<std::vector<const ProfileOutbound*>, Reason> chainPath(ProfileOutbounds& chain) {
    DetourResolver(chain.proxies, chain.otherTypes).resolve();
    const auto byTag = [&](std::string_view tag) -> const ProfileOutbound* {
        const auto found = std::ranges::find_if(chain.proxies, [&](const auto& proxy) { return proxy.tag == tag; });
        return found != chain.proxies.end() && found->translated ? &*found : nullptr;
    };
    // The default may be empty, refused or a non-proxy. byTag gives null for each of these, and
    // the first served outbound takes its place.
    const auto* exit = byTag(chain.selectorDefault);
    if (exit == nullptr) {
        const auto served =
            std::ranges::find_if(chain.proxies, [](const auto& proxy) { return bool(proxy.translated); });
        if (served == chain.proxies.end()) {
            return std::unexpected(noServedOutbound(chain.proxies));
        }
        exit = &*served;
    }
    // The pointers lead into chain.proxies, so that vector must stay unchanged as long as the path
    // is used. The walk ends because resolve() has refused the loops; an outbound without a
    // detour, or with a direct one, is the last.
    std::vector<const ProfileOutbound*> path{exit};
    while (const auto* next = byTag(path.back()->translated->detour)) {
        path.push_back(next);
    }
    return path;
}

// Carries the chain through the engine's outbounds: the unblocker's path goes after the main profile's outbounds, which
// already detour through it; the extra-security path goes before them, its last outbound dialling through the user's
// chosen one, and takes the user's traffic in their place. The path's last outbound carries its TLS or transport only
// without a detour, so with the extra-security hop it is refused as a detour would be. `probes` are the routing rules
// of the delay probes, each to the outbound it times.
std::optional<Reason> placeChain(const std::vector<const ProfileOutbound*>& path, bool extraSecurity, Json& outbounds,
                                 Json& routing, std::span<Json> probes) {
    // Copies are needed because the extra-security path is written several times: once for the
    // user's traffic and once more for each probe.
    auto copies = Json::array();
    for (const auto* proxy : path) {
        copies.push_back(proxy->translated->outbound);
    }
    if (!extraSecurity) {
        std::ranges::move(copies, std::back_inserter(outbounds));
        return std::nullopt;
    }
    // A shadowsocks outbound has no streamSettings and passes this check. The chain prefix is cut
    // from the tag in the message, so it shows the name that the profile itself uses.
    auto& last = copies.back();
    if (const auto stream = last.find("streamSettings"); stream != last.end() && *stream != Json{{"network", "tcp"}}) {
        return "outbound \"" + shown(path.back()->tag.substr(kEngineChainPrefix.size())) +
               "\": a detour with TLS or a transport" + kUnsupported;
    }
    // A probe times the way the user's traffic takes once its outbound is chosen: through a path of its own that
    // dials through that outbound, so a hop that is down shows as a timeout.
    std::set<std::string> taken{std::string(kEngineApiTag)};
    for (const auto& outbound : outbounds) {
        taken.insert(outbound["tag"].get<std::string>());
    }
    for (const auto& copy : copies) {
        taken.insert(copy["tag"].get<std::string>());
    }
    auto probePaths = Json::array();
    for (auto& probe : probes) {
        // With the path a, b (prefix left out) and the probe inbound probe-2, this adds a@probe-2
        // dialling through b@probe-2, which dials through the outbound being timed. The probe's
        // rule then leads to a@probe-2. A tag already in use gets plus signs until it is free.
        const auto suffix = "@" + probe["inboundTag"].front().get<std::string>();
        std::vector<std::string> tags;
        for (const auto& copy : copies) {
            auto tag = copy["tag"].get<std::string>() + suffix;
            while (!taken.insert(tag).second) {
                tag += '+';
            }
            tags.push_back(std::move(tag));
        }
        for (std::size_t hop = 0; hop < tags.size(); ++hop) {
            auto outbound = copies[hop];
            outbound["tag"] = tags[hop];
            // The last hop takes the outbound that the probe's rule names, so the rule has to be
            // read here, before the line after this loop points it at the new path.
            outbound["proxySettings"] = {{"tag", hop + 1 < tags.size() ? Json(tags[hop + 1]) : probe["outboundTag"]}};
            probePaths.push_back(std::move(outbound));
        }
        probe["outboundTag"] = tags.front();
    }
    last["proxySettings"] = {{"tag", kEngineSelectTag}};
    // Until now the DNS rule and the user's proxy rules name the select tag; they are turned to
    // the path's first outbound. Direct and block rules keep their targets, and the probe rules
    // already lead to paths of their own.
    for (auto& rule : routing) {
        if (rule["outboundTag"] == kEngineSelectTag) {
            rule["outboundTag"] = path.front()->tag;
        }
    }
    // The path goes to the front because the engine sends traffic that no rule matched through its
    // first outbound. Behind the chosen outbound, such traffic would skip the extra hop.
    outbounds.insert(outbounds.begin(), copies.begin(), copies.end());
    std::ranges::move(probePaths, std::back_inserter(outbounds));
    return std::nullopt;
}

} // namespace

std::optional<ChainProfile> chainProfileOf(const nlohmann::json& options) {
    // The level is returned as the option's value spells it, extra_security or unblocker, and
    // translateEngineConfig tells the two apart by that text. An absent id comes back as an empty
    // text.
    const auto* level = activeChainLevel(options);
    if (level == nullptr || optionText(member(options, level), "mode") != "profile") {
        return std::nullopt;
    }
    return ChainProfile{.level = optionText(options, "chain-status"),
                        .id = optionText(member(member(options, level), "profile"), "id")};
}

std::optional<std::string> unservedProfile(const nlohmann::ordered_json& profile) {
    if (!profile.is_object() || !profile.contains("outbounds") || !profile["outbounds"].is_array()) {
        return std::string("configuration has no \"outbounds\" list");
    }
    // Profiles mostly begin with outbounds the engine serves: the first of them ends the search, so the rest of a
    // profile of megabytes is never translated.
    for (const auto& outbound : profile["outbounds"]) {
        // The shortcut takes only an outbound that can be judged on its own; with a detour the
        // answer depends on others and needs DetourResolver. A profile accepted here may still
        // fail in translateEngineConfig, which checks the tag of each entry.
        if (outbound.is_object() && isProxyType(stringOr(outbound, "type")) && stringOr(outbound, "detour").empty() &&
            !isReservedTag(stringOr(outbound, "tag"), {}) && translateOutbound(outbound)) {
            return std::nullopt;
        }
    }
    auto outbounds = profileOutbounds(profile, {}, {});
    if (!outbounds) {
        return outbounds.error();
    }
    DetourResolver(outbounds->proxies, outbounds->otherTypes).resolve();
    if (std::ranges::any_of(outbounds->proxies, [](const auto& proxy) { return bool(proxy.translated); })) {
        return std::nullopt;
    }
    return noServedOutbound(outbounds->proxies);
}

std::expected<EngineConfig, std::string> translateEngineConfig(const nlohmann::ordered_json& profile,
                                                               const nlohmann::json& options,
                                                               const EngineListeners& listeners,
                                                               std::string_view selected,
                                                               const nlohmann::ordered_json& chainProfile) {
    if (!profile.is_object() || !profile.contains("outbounds") || !profile["outbounds"].is_array()) {
        return std::unexpected(std::string("configuration has no \"outbounds\" list"));
    }
    if (auto refused = unservedChain(options)) {
        return std::unexpected(std::move(*refused));
    }
    EngineConfig result;
    // Only the outbounds are taken from the profile. Its other sections are noted when they ask
    // for something, while inbounds, routing and DNS are built from the option record and the
    // listeners.
    for (const auto& [key, value] : profile.items()) {
        if (key != "outbounds" && !isUnset(value)) {
            result.unexpressed.push_back("the profile's " + shown(key) + " section" + kUnsupported);
        }
    }

    const auto chain = chainProfileOf(options);
    ProfileOutbounds chainOutbounds;
    std::vector<const ProfileOutbound*> path;
    if (chain) {
        const auto fault = [&](const std::string& reason) {
            return std::unexpected("the " + shown(chain->level) + " chain's profile: " + reason);
        };
        if (!chainProfile.is_object() || !chainProfile.contains("outbounds") || !chainProfile["outbounds"].is_array()) {
            return fault("configuration has no \"outbounds\" list");
        }
        auto translated = profileOutbounds(chainProfile, std::string(kEngineChainPrefix), {});
        if (!translated) {
            return fault(translated.error());
        }
        // Moved to its final place before chainPath runs, because the path holds pointers into its
        // proxies.
        chainOutbounds = std::move(*translated);
        auto found = chainPath(chainOutbounds);
        if (!found) {
            return fault(found.error());
        }
        path = std::move(*found);
    }
    const bool unblocker = chain && chain->level == "unblocker";
    auto main = profileOutbounds(profile, {}, unblocker ? path.front()->tag : std::string());
    if (!main) {
        return std::unexpected(main.error());
    }
    auto& proxies = main->proxies;
    if (unblocker) {
        // The main profile's outbounds are resolved with the chain's path in reach, which is already resolved.
        const auto count = proxies.size();
        // Main outbounds without a detour of their own now name path.front(), which the resolver
        // can find only in the list it is given. The copies are taken out again afterwards, so
        // they are neither offered for selection nor given a probe. Their hops count toward the
        // limit of 8 as well.
        for (const auto* proxy : path) {
            proxies.push_back(*proxy);
        }
        DetourResolver(proxies, main->otherTypes).resolve();
        proxies.erase(proxies.begin() + static_cast<std::ptrdiff_t>(count), proxies.end());
    } else {
        DetourResolver(proxies, main->otherTypes).resolve();
    }
    const auto& selectorDefault = main->selectorDefault;

    const auto isServed = [&](std::string_view tag) {
        return std::ranges::any_of(proxies, [&](const auto& proxy) { return proxy.tag == tag && proxy.translated; });
    };
    const auto firstServed = std::ranges::find_if(proxies, [](const auto& proxy) { return bool(proxy.translated); });
    if (firstServed == proxies.end()) {
        return std::unexpected(noServedOutbound(proxies));
    }
    // The outbound asked for wins when it is served, then the selector's default, then the first
    // served one. A tag that is refused or gone does not fail the translation, so the caller has
    // to read `selected` to learn which outbound was taken.
    result.selected = !selected.empty() && isServed(selected) ? std::string(selected)
                      : isServed(selectorDefault)             ? selectorDefault
                                                              : firstServed->tag;

    auto inbounds = Json::array();
    auto outbounds = Json::array();
    auto routing = Json::array();
    // Port 0 means no API inbound. Its rule is appended first, so no rule of the user's can catch
    // these connections.
    if (listeners.apiPort != 0) {
        inbounds.push_back({{"tag", kEngineApiInboundTag},
                            {"listen", listeners.apiAddress},
                            {"port", listeners.apiPort},
                            {"protocol", "dokodemo-door"},
                            {"settings", {{"address", "127.0.0.1"}}}});
        routing.push_back({{"type", "field"}, {"inboundTag", {kEngineApiInboundTag}}, {"outboundTag", kEngineApiTag}});
    }
    const auto probesBefore = routing.size();
    for (auto& proxy : proxies) {
        // Each proxy gets an entry in the profile's order, with its reason when it is refused;
        // only a served one also gets an outbound and a probe.
        EngineOutbound entry{proxy.tag, std::nullopt, {}};
        if (!proxy.translated) {
            entry.refusal = proxy.translated.error();
            result.outbounds.push_back(std::move(entry));
            continue;
        }
        // The chosen outbound is written twice: under its own tag, which its probe uses, and under
        // the select tag at the front of the list. The copy has to be made before the move below
        // empties the original.
        if (proxy.tag == result.selected) {
            auto copy = proxy.translated->outbound;
            copy["tag"] = kEngineSelectTag;
            outbounds.insert(outbounds.begin(), std::move(copy));
        }
        // Moved, not copied: only whether it was translated is asked after this.
        outbounds.push_back(std::move(proxy.translated->outbound));
        if (!listeners.probeDirectory.empty()) {
            // Each round adds one rule, so the difference counts the probes: with the API rule in
            // place both sizes are 1, and the first socket is probe-1. Refused outbounds use up no
            // number.
            const auto probeTag = "probe-" + std::to_string(routing.size() - probesBefore + 1);
            entry.probeSocket = listeners.probeDirectory + "/" + probeTag;
            inbounds.push_back(
                {{"tag", probeTag}, {"listen", entry.probeSocket}, {"protocol", "http"}, {"settings", Json::object()}});
            routing.push_back({{"type", "field"}, {"inboundTag", {probeTag}}, {"outboundTag", proxy.tag}});
        }
        result.outbounds.push_back(std::move(entry));
    }
    // Marks the end of the probe rules. From here on rules are only appended, so these positions
    // still hold when placeChain gets the range.
    const auto probesEnd = routing.size();
    Json freedom{{"tag", kEngineDirectTag}, {"protocol", "freedom"}};
    if (const auto strategy = freedomStrategy(options, result.unexpressed); !strategy.empty()) {
        freedom["settings"] = {{"domainStrategy", strategy}};
    }
    outbounds.push_back(std::move(freedom));
    outbounds.push_back({{"tag", kEngineBlockTag}, {"protocol", "blackhole"}});
    // The engine's API puts its own outbound under this tag only once its inbounds listen: until then this one takes
    // what reaches the API inbound, which would otherwise go out through the user's outbound with a warning.
    outbounds.push_back({{"tag", kEngineApiTag}, {"protocol", "blackhole"}});

    nameUnexpressedOptions(options, result.unexpressed);
    auto rules = translateRules(options, result.unexpressed);
    if (auto region = regionDomain(options, result.unexpressed)) {
        // Appended after the user's own rules, so one of those that matches a name under this
        // domain decides first.
        rules.rules.push_back({{"type", "field"}, {"domain", {*region}}, {"outboundTag", kEngineDirectTag}});
        rules.directDomains.push_back(std::move(*region));
    }

    // The engine's own DNS answers the direct outbound and, with "resolve-destination", address rules. Its queries
    // leave through the chosen proxy except those to the direct resolver.
    auto dnsServers = Json::array();
    bool remoteDns = false;
    // An address the engine cannot use is noted and left out, and the translation goes on.
    // remoteDns then stays false, which changes how the direct resolver and "resolve-destination"
    // are handled below.
    if (const auto address = optionText(options, "remote-dns-address"); !address.empty()) {
        if (auto server = dnsServer(address, false, "remote")) {
            dnsServers.push_back(std::move(server->entry));
            remoteDns = true;
        } else {
            result.unexpressed.push_back(server.error());
        }
    }
    if (const auto address = optionText(options, "direct-dns-address"); !address.empty()) {
        if (auto server = dnsServer(address, true, "direct")) {
            Json entry = server->entry.is_object() ? server->entry : Json{{"address", server->entry}};
            // The names bind the direct resolver only while a remote one answers for the rest.
            // Without a remote resolver the direct one is alone and gets no such list.
            if (!rules.directDomains.empty() && remoteDns) {
                entry["domains"] = rules.directDomains;
            }
            dnsServers.push_back(std::move(entry));
            if (!server->ip.empty()) {
                // Has to stand before the rule that sends the remaining DNS queries to the select
                // tag, or queries to the direct resolver would leave through the proxy.
                routing.push_back({{"type", "field"},
                                   {"inboundTag", {kDnsInboundTag}},
                                   {"ip", {server->ip}},
                                   {"outboundTag", kEngineDirectTag}});
            }
        } else {
            result.unexpressed.push_back(server.error());
        }
    }
    if (!dnsServers.empty()) {
        // Stands ahead of the user's rules, which are appended next, so that none of them
        // redirects the engine's own queries.
        routing.push_back({{"type", "field"}, {"inboundTag", {kDnsInboundTag}}, {"outboundTag", kEngineSelectTag}});
    }
    std::ranges::move(rules.rules, std::back_inserter(routing));

    std::string domainStrategy = "AsIs";
    if (optionFlag(options, "resolve-destination")) {
        // Without the remote resolver the direct one would learn every proxied name.
        if (remoteDns) {
            // IPIfNonMatch resolves a name only when no rule matched it, then tries the rules
            // again by address. The default, AsIs, does not resolve for routing and is left out of
            // the configuration.
            domainStrategy = "IPIfNonMatch";
        } else {
            result.unexpressed.push_back("resolving destinations without the remote DNS" + kUnsupported);
        }
    }

    // An option that is absent or no boolean counts as on; only an explicit false leaves the
    // inbound out.
    if (!member(options, "enable-mixed-port").is_boolean() || optionFlag(options, "enable-mixed-port")) {
        // The mixed port checks every client's login and hands each request on as a trojan stream with the run's key:
        // over TCP the engine writes large, where a Unix socket had it write 2 KiB at a time.
        Json trojan{{"clients", {{{"password", listeners.password}}}}};
        inbounds.insert(inbounds.begin(),
                        userInbound(kEngineSocksInboundTag, "trojan", listeners.inboundPort, std::move(trojan), rules));
        result.clientAddressHeader = rules.bySource;
        // Comes after the user's rules because it matches everything from this inbound; placed
        // ahead of them, it would keep them from being reached.
        routing.push_back(
            {{"type", "field"}, {"inboundTag", {kEngineSocksInboundTag}}, {"outboundTag", kEngineSelectTag}});
    }

    if (chain) {
        // The span points into the routing array, so nothing may be appended there until
        // placeChain returns. The chain is placed last because placeChain rewrites the rules that
        // name the select tag, and a rule added later would bypass an extra-security path.
        const auto probes =
            std::span(routing.get_ref<Json::array_t&>()).subspan(probesBefore, probesEnd - probesBefore);
        if (auto refused = placeChain(path, !unblocker, outbounds, routing, probes)) {
            return std::unexpected("the " + shown(chain->level) + " chain's profile: " + *refused);
        }
    }

    auto& config = result.config;
    config["log"] = {{"loglevel", logLevel(optionText(options, "log-level"))}};
    config["inbounds"] = std::move(inbounds);
    config["outbounds"] = std::move(outbounds);
    config["routing"] = {{"rules", std::move(routing)}};
    if (domainStrategy != "AsIs") {
        config["routing"]["domainStrategy"] = domainStrategy;
    }
    // Without a usable resolver the section is left out. The routing rules for the DNS tag hang on
    // the same list, so neither appears without the other.
    if (!dnsServers.empty()) {
        config["dns"] = {{"servers", std::move(dnsServers)}, {"tag", kDnsInboundTag}};
    }
    config["api"] = {{"tag", kEngineApiTag}, {"services", {"HandlerService", "StatsService", "LoggerService"}}};
    return result;
}

} // namespace zelno::corelib
