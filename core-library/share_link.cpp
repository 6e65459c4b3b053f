/*
 * Turns a proxy share link into a JSON outbound object, and a Base64 body into plain text.
 * `parseShareLink` cuts a link into scheme, user information, address, query and name; vmess and
 * shadowsocks links without an "@" go to their Base64 parsers instead. Whichever way is taken,
 * `baseOutbound` refuses a bad address first and the credentials follow. TLS and transport
 * settings are gathered in `StreamFields`, so the query form and the JSON form share `tlsOf` and
 * `transportOf`. Failure is an empty optional, and no state is kept between calls.
 */
#include "share_link.h"

#include "core/utils/bounded_json.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <cctype>

namespace zelno::corelib {
namespace {

using Json = nlohmann::ordered_json;

struct Scheme {
    std::string_view scheme;
    std::string_view type;
};

// Several schemes may lead to one type. Where the difference matters, as for the SOCKS version or
// TLS on https, `addCredentials` looks at the scheme again.
constexpr Scheme kSchemes[] = {
    {"vless", "vless"},       {"vmess", "vmess"},  {"trojan", "trojan"},       {"ss", "shadowsocks"},
    {"socks", "socks"},       {"socks5", "socks"}, {"socks4", "socks"},        {"socks4a", "socks"},
    {"http", "http"},         {"https", "http"},   {"hysteria2", "hysteria2"}, {"hy2", "hysteria2"},
    {"hysteria", "hysteria"}, {"tuic", "tuic"},    {"wireguard", "wireguard"}, {"wg", "wireguard"},
};

// Compares whole names without regard to case, so "SOCKS5" is found and "socks" does not match
// "socks5". The view returned points to a literal and stays valid.
std::optional<std::string_view> typeOfScheme(const QString& scheme) {
    for (const auto& entry : kSchemes) {
        if (scheme.compare(QString::fromLatin1(entry.scheme.data(), qsizetype(entry.scheme.size())),
                           Qt::CaseInsensitive) == 0) {
            return entry.type;
        }
    }
    return std::nullopt;
}

// Share links carry Base64 in either alphabet, often without padding.
std::optional<QByteArray> decodeBase64(QByteArray text) {
    // Both alphabets are brought to the standard one, then the text is padded to a multiple of
    // four: "YWI" becomes "YWI=" and decodes to "ab". A character outside the alphabet fails the
    // whole text instead of being skipped.
    text.replace('-', '+').replace('_', '/');
    while (text.size() % 4 != 0) {
        text.append('=');
    }
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

std::string text(const QString& value) {
    return value.toStdString();
}

// The address check for every link form. Callers pass 0 or -1 for a port that is missing or
// unreadable, and both are refused here. Without a name the tag is built from the address, such as
// "example.com:443".
std::optional<Json> baseOutbound(std::string_view type, const QString& host, long long port, const QString& name) {
    if (host.isEmpty() || port < 1 || port > 65535) {
        return std::nullopt;
    }
    const auto tag = name.isEmpty() ? host + QLatin1Char(':') + QString::number(port) : name;
    return Json{{"type", type}, {"tag", text(tag)}, {"server", text(host)}, {"server_port", port}};
}

QStringList listOf(const QString& commaSeparated) {
    auto items = commaSeparated.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (auto& item : items) {
        item = item.trimmed();
    }
    // Blank items become empty only by trimming, after the split has already skipped the empty
    // ones: "h2, ,http/1.1" leaves "h2" and "http/1.1".
    items.removeAll(QString());
    return items;
}

Json jsonList(const QStringList& items) {
    // An explicit array, so that an empty list becomes [] and not null.
    auto list = Json::array();
    for (const auto& item : items) {
        list.push_back(text(item));
    }
    return list;
}

bool isTrue(const QString& value) {
    // Any other text, "yes" and the empty one included, counts as false.
    return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The link fields that shape the TLS and transport layers, whichever link form they came from.
struct StreamFields {
    QString security;
    QString sni;
    bool insecure = false;
    // Separated by commas, like `host`; `listOf` splits both.
    QString alpn;
    QString fingerprint;
    QString realityPublicKey;
    QString realityShortId;
    QString network;
    QString headerType;
    QString host;
    QString path;
    QString serviceName;
    QString seed;
    QString quicSecurity;
    QString quicKey;
};

// An unknown security kind stays as a sub-object of "tls", as REALITY does, so the translator names and refuses it
// instead of taking it for plain TLS or none.
std::optional<Json> tlsOf(const StreamFields& fields) {
    const auto security = fields.security.toLower();
    // No "tls" object at all means a connection without TLS; the other TLS fields are then
    // ignored.
    if (security.isEmpty() || security == QLatin1String("none")) {
        return std::nullopt;
    }
    Json tls{{"enabled", true}};
    // Settings the link does not give are left out rather than written as empty strings.
    if (!fields.sni.isEmpty()) {
        tls["server_name"] = text(fields.sni);
    }
    if (fields.insecure) {
        tls["insecure"] = true;
    }
    if (const auto alpn = listOf(fields.alpn); !alpn.isEmpty()) {
        tls["alpn"] = jsonList(alpn);
    }
    if (!fields.fingerprint.isEmpty()) {
        tls["utls"] = {{"enabled", true}, {"fingerprint", text(fields.fingerprint)}};
    }
    if (security == QLatin1String("reality")) {
        tls["reality"] = {{"enabled", true},
                          {"public_key", text(fields.realityPublicKey)},
                          {"short_id", text(fields.realityShortId)}};
    } else if (security != QLatin1String("tls")) {
        // For a kind such as "abc" this adds "abc": {"enabled": true}.
        tls[text(security)] = {{"enabled", true}};
    }
    return tls;
}

// For fields where links write "none" to mean the same as leaving the field out.
bool isSet(const QString& value) {
    return !value.isEmpty() && value.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0;
}

std::optional<Json> transportOf(const StreamFields& fields) {
    const auto network = fields.network.toLower();
    const auto hosts = listOf(fields.host);
    if (network.isEmpty() || network == QLatin1String("tcp") || network == QLatin1String("raw")) {
        // Plain TCP needs no transport object. Only with the "http" header type does it become an
        // "http" transport, with the same fields as "h2" below.
        if (fields.headerType.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) {
            return std::nullopt;
        }
        Json transport{{"type", "http"}};
        if (!hosts.isEmpty()) {
            transport["host"] = jsonList(hosts);
        }
        if (!fields.path.isEmpty()) {
            transport["path"] = text(fields.path);
        }
        return transport;
    }
    if (network == QLatin1String("ws")) {
        Json transport{{"type", "ws"}};
        if (!fields.path.isEmpty()) {
            transport["path"] = text(fields.path);
        }
        if (!hosts.isEmpty()) {
            // A request carries one Host header, so only the first of the listed hosts is used.
            transport["headers"] = {{"Host", text(hosts.front())}};
        }
        return transport;
    }
    if (network == QLatin1String("h2") || network == QLatin1String("http")) {
        Json transport{{"type", "http"}};
        if (!hosts.isEmpty()) {
            transport["host"] = jsonList(hosts);
        }
        if (!fields.path.isEmpty()) {
            transport["path"] = text(fields.path);
        }
        return transport;
    }
    if (network == QLatin1String("grpc")) {
        return Json{{"type", "grpc"}, {"service_name", text(fields.serviceName)}};
    }
    // Both names give the type "kcp". `path` and `host` are not read here; the seed has its own
    // field, which `parseVmessJson` fills from "path".
    if (network == QLatin1String("kcp") || network == QLatin1String("mkcp")) {
        Json transport{{"type", "kcp"}};
        if (isSet(fields.headerType)) {
            transport["header_type"] = text(fields.headerType);
        }
        if (!fields.seed.isEmpty()) {
            transport["seed"] = text(fields.seed);
        }
        return transport;
    }
    if (network == QLatin1String("quic")) {
        Json transport{{"type", "quic"}};
        if (isSet(fields.quicSecurity)) {
            transport["security"] = text(fields.quicSecurity);
        }
        if (!fields.quicKey.isEmpty()) {
            transport["key"] = text(fields.quicKey);
        }
        if (isSet(fields.headerType)) {
            transport["header_type"] = text(fields.headerType);
        }
        return transport;
    }
    // An unknown network keeps its name in lower case and none of its settings, so it is not
    // mistaken for plain TCP.
    return Json{{"type", text(network)}};
}

void addStream(Json& outbound, const StreamFields& fields) {
    if (auto transport = transportOf(fields)) {
        outbound["transport"] = std::move(*transport);
    }
    if (auto tls = tlsOf(fields)) {
        outbound["tls"] = std::move(*tls);
    }
}

// A missing parameter and an empty one both give an empty string; where the two must differ, the
// caller asks `hasQueryItem`. Percent-encoding is decoded, but "+" stays a plus sign.
QString param(const QUrlQuery& query, const char* key) {
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

StreamFields streamFieldsOf(const QUrlQuery& query, const QString& defaultSecurity) {
    StreamFields fields;
    // The default holds only when the parameter is absent. A trojan link without it gets TLS,
    // while one with "security=none" or an empty value does not.
    fields.security = query.hasQueryItem(QStringLiteral("security")) ? param(query, "security") : defaultSecurity;
    fields.sni = param(query, "sni");
    // Some links name the server in "peer"; "sni" wins when both are given.
    if (fields.sni.isEmpty()) {
        fields.sni = param(query, "peer");
    }
    fields.insecure = isTrue(param(query, "allowInsecure")) || isTrue(param(query, "insecure"));
    fields.alpn = param(query, "alpn");
    fields.fingerprint = param(query, "fp");
    fields.realityPublicKey = param(query, "pbk");
    fields.realityShortId = param(query, "sid");
    fields.network = param(query, "type");
    fields.headerType = param(query, "headerType");
    fields.host = param(query, "host");
    fields.path = param(query, "path");
    fields.serviceName = param(query, "serviceName");
    fields.seed = param(query, "seed");
    fields.quicSecurity = param(query, "quicSecurity");
    fields.quicKey = param(query, "key");
    return fields;
}

// A JSON member as text, whether the link's author wrote it as a string or a number.
QString member(const Json& json, const char* key) {
    // 443 and "443" both come back as "443". A missing key, null, a fraction, an array and an
    // object all give an empty string.
    const auto it = json.find(key);
    if (it == json.end()) {
        return {};
    }
    if (it->is_string()) {
        return QString::fromStdString(it->get<std::string>());
    }
    if (it->is_number_integer()) {
        return QString::number(it->get<long long>());
    }
    if (it->is_boolean()) {
        return it->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

// The older vmess form: Base64 of a JSON object ("add", "port", "id", "aid", "scy", "net", "type", "host", "path",
// "tls", "sni", "alpn", "fp", "ps").
std::optional<Json> parseVmessJson(const QByteArray& payload) {
    const auto decoded = decodeBase64(payload);
    if (!decoded) {
        return std::nullopt;
    }
    const auto parsed = parseBoundedJson<Json>(decoded->toStdString());
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    const auto& json = *parsed;
    bool portOk = false;
    const auto port = member(json, "port").toLongLong(&portOk);
    // A port that is not a number is passed as 0, so `baseOutbound` refuses the link.
    auto outbound = baseOutbound("vmess", member(json, "add"), portOk ? port : 0, member(json, "ps").trimmed());
    if (!outbound) {
        return std::nullopt;
    }
    (*outbound)["uuid"] = text(member(json, "id"));
    const auto security = member(json, "scy");
    (*outbound)["security"] = security.isEmpty() ? std::string("auto") : text(security);
    (*outbound)["alter_id"] = member(json, "aid").toLongLong();

    StreamFields fields;
    fields.security = member(json, "tls");
    fields.sni = member(json, "sni");
    fields.insecure = isTrue(member(json, "allowInsecure")) || isTrue(member(json, "skip-cert-verify"));
    fields.alpn = member(json, "alpn");
    fields.fingerprint = member(json, "fp");
    fields.network = member(json, "net");
    fields.headerType = member(json, "type");
    fields.host = member(json, "host");
    fields.path = member(json, "path");
    // This form reuses "path" and "host" for the other transports' settings.
    fields.serviceName = fields.path;
    // Copied for every network first, then cleared below where the network does not use them. The
    // copies must come before `host` and `path` are cleared for QUIC, or its settings would be
    // lost.
    fields.seed = fields.path;
    fields.quicSecurity = fields.host;
    fields.quicKey = fields.path;
    const auto network = fields.network.toLower();
    if (network == QLatin1String("quic")) {
        // With "net" set to "quic", "host" held the QUIC security and "path" the key, so neither
        // may stay behind as a real host or path.
        fields.host.clear();
        fields.path.clear();
    }
    if (network != QLatin1String("kcp") && network != QLatin1String("mkcp")) {
        fields.seed.clear();
    }
    if (network != QLatin1String("quic")) {
        fields.quicSecurity.clear();
        fields.quicKey.clear();
    }
    addStream(*outbound, fields);
    return outbound;
}

struct Credentials {
    QString user;
    QString password;
};

// "user:password" percent-encoded, or the same as Base64 (how several clients write SOCKS and shadowsocks links).
Credentials credentialsOf(const QString& userInfo) {
    auto plain = QUrl::fromPercentEncoding(userInfo.toUtf8());
    // Base64 is tried only when no plain colon is there, and kept only if the decoded text has
    // one: "dXNlcjpwYXNz" becomes "user:pass". "user%3Apass" fails as Base64 because of the "%"
    // and is split in its percent-decoded form.
    if (!userInfo.contains(QLatin1Char(':'))) {
        if (const auto decoded = decodeBase64(userInfo.toLatin1()); decoded && decoded->contains(':')) {
            plain = QString::fromUtf8(*decoded);
        }
    }
    // Split at the first colon, so a password may hold more of them. Without a colon the whole
    // text is the user and the password is empty.
    const auto colon = plain.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return {plain, {}};
    }
    return {plain.left(colon), plain.mid(colon + 1)};
}

void addShadowsocks(Json& outbound, const Credentials& credentials, const QUrlQuery& query) {
    outbound["method"] = text(credentials.user);
    outbound["password"] = text(credentials.password);
    const auto plugin = param(query, "plugin");
    if (!plugin.isEmpty()) {
        const auto semicolon = plugin.indexOf(QLatin1Char(';'));
        // `left(-1)` returns the whole text, so a plugin without options needs no case of its own.
        // "name;a=1;b=2" gives the plugin "name" and the options "a=1;b=2".
        outbound["plugin"] = text(plugin.left(semicolon));
        if (semicolon >= 0) {
            outbound["plugin_opts"] = text(plugin.mid(semicolon + 1));
        }
    }
}

// The legacy shadowsocks form: Base64 of "method:password@host:port" before the name.
std::optional<Json> parseLegacyShadowsocks(const QByteArray& payload, const QString& name) {
    const auto decoded = decodeBase64(payload);
    if (!decoded) {
        return std::nullopt;
    }
    // The password may hold any character, so only the part after the last "@" is read as an address.
    const auto plain = QString::fromUtf8(*decoded);
    const auto at = plain.lastIndexOf(QLatin1Char('@'));
    if (at < 0) {
        return std::nullopt;
    }
    // Only the address is given to `QUrl`, behind a fixed user, so no character of the password
    // can upset the parsing. A missing port comes back as -1 and is refused by `baseOutbound`.
    const QUrl inner(QStringLiteral("ss://user@") + plain.mid(at + 1), QUrl::StrictMode);
    if (!inner.isValid()) {
        return std::nullopt;
    }
    auto outbound = baseOutbound("shadowsocks", inner.host(), inner.port(-1), name);
    if (outbound) {
        const auto userInfo = plain.left(at);
        const auto colon = userInfo.indexOf(QLatin1Char(':'));
        // The method ends at the first colon: "method:p:w" gives the password "p:w". The empty
        // query means that no plugin is added.
        addShadowsocks(*outbound, {userInfo.left(colon), colon < 0 ? QString() : userInfo.mid(colon + 1)}, {});
    }
    return outbound;
}

void addCredentials(Json& outbound, std::string_view type, const QString& scheme, const QString& userInfo,
                    const QUrlQuery& query) {
    // For types whose user information is a single value. `credentialsOf` gets the raw text
    // instead, because it must see whether a colon was there before decoding.
    const auto decodedUserInfo = text(QUrl::fromPercentEncoding(userInfo.toUtf8()));
    if (type == "vless") {
        outbound["uuid"] = decodedUserInfo;
        if (const auto flow = param(query, "flow"); !flow.isEmpty()) {
            outbound["flow"] = text(flow);
        }
        if (const auto encryption = param(query, "encryption"); isSet(encryption)) {
            outbound["encryption"] = text(encryption);
        }
        if (const auto packetEncoding = param(query, "packetEncoding"); isSet(packetEncoding)) {
            outbound["packet_encoding"] = text(packetEncoding);
        }
        // With an empty default, a link has TLS only when its "security" asks for it.
        addStream(outbound, streamFieldsOf(query, {}));
    } else if (type == "vmess") {
        outbound["uuid"] = decodedUserInfo;
        const auto security = param(query, "encryption");
        outbound["security"] = security.isEmpty() ? std::string("auto") : text(security);
        outbound["alter_id"] = 0;
        addStream(outbound, streamFieldsOf(query, {}));
    } else if (type == "trojan") {
        outbound["password"] = decodedUserInfo;
        addStream(outbound, streamFieldsOf(query, QStringLiteral("tls")));
    } else if (type == "shadowsocks") {
        addShadowsocks(outbound, credentialsOf(userInfo), query);
    } else if (type == "socks" || type == "http") {
        if (type == "socks") {
            const auto lower = scheme.toLower();
            // "socks" and "socks5" both give version 5.
            outbound["version"] = lower == QLatin1String("socks4")    ? "4"
                                  : lower == QLatin1String("socks4a") ? "4a"
                                                                      : "5";
        }
        // Without user information the keys are left out, so no empty login is written.
        if (!userInfo.isEmpty()) {
            const auto credentials = credentialsOf(userInfo);
            outbound["username"] = text(credentials.user);
            outbound["password"] = text(credentials.password);
        }
        // "http" and "https" share one type, so the scheme alone tells whether TLS is wanted. For
        // "http" the stream parameters are not read.
        if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
            addStream(outbound, streamFieldsOf(query, QStringLiteral("tls")));
        }
    }
}

} // namespace

std::optional<Json> parseShareLink(std::string_view line) {
    const auto linkText = QString::fromUtf8(line.data(), qsizetype(line.size())).trimmed();
    const auto schemeEnd = linkText.indexOf(QStringLiteral("://"));
    // Refuses both a text without "://" (-1) and one with nothing before it (0).
    if (schemeEnd <= 0) {
        return std::nullopt;
    }
    const auto scheme = linkText.left(schemeEnd);
    const auto type = typeOfScheme(scheme);
    if (!type) {
        return std::nullopt;
    }
    const auto rest = linkText.mid(schemeEnd + 3);
    // The name is cut off first, so that an "@" or "?" in it cannot be taken for part of the
    // address or the query.
    const auto hashAt = rest.indexOf(QLatin1Char('#'));
    const auto body = hashAt < 0 ? rest : rest.left(hashAt);
    const auto name = hashAt < 0 ? QString() : QUrl::fromPercentEncoding(rest.mid(hashAt + 1).toUtf8()).trimmed();
    if (!body.contains(QLatin1Char('@'))) {
        if (*type == "vmess") {
            return parseVmessJson(body.toLatin1());
        }
        if (*type == "shadowsocks") {
            return parseLegacyShadowsocks(body.toLatin1(), name);
        }
    }
    // Keys in the user information (WireGuard's private key, Base64 secrets) may hold "/", so the address starts
    // after the last "@" before the query.
    const auto queryAt = body.indexOf(QLatin1Char('?'));
    const auto beforeQuery = queryAt < 0 ? body : body.left(queryAt);
    const auto at = beforeQuery.lastIndexOf(QLatin1Char('@'));
    // For "a/b=@example.com:51820/?x=1" the "@" is at 4 and the address becomes
    // "example.com:51820". Without an "@", `at` is -1 and the whole text before the query is read.
    const auto address = beforeQuery.mid(at + 1).section(QLatin1Char('/'), 0, 0);
    // A neutral scheme lets `QUrl` split host and port, brackets of an IPv6 address included,
    // without the user information.
    const QUrl url(QStringLiteral("x://") + address, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    auto outbound = baseOutbound(*type, url.host(), url.port(-1), name);
    if (outbound) {
        const QUrlQuery query(queryAt < 0 ? QString() : body.mid(queryAt + 1));
        addCredentials(*outbound, *type, scheme, at < 0 ? QString() : beforeQuery.left(at), query);
    }
    return outbound;
}

// Line breaks and blanks are dropped, as a body may be wrapped. Ending "=" signs are cut too,
// because `decodeBase64` adds the right number again.
std::optional<std::string> decodeBase64Body(std::string_view body) {
    QByteArray compact;
    compact.reserve(qsizetype(body.size()));
    for (const char c : body) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            compact.append(c);
        }
    }
    while (compact.endsWith('=')) {
        compact.chop(1);
    }
    const auto decoded = decodeBase64(compact);
    if (!decoded || decoded->isEmpty()) {
        return std::nullopt;
    }
    // Stateless, so that a character cut off at the end counts as an error instead of being held
    // for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder converts only when its result is turned into a `QString`. With `auto` here,
    // `hasError` would be asked before any decoding had happened.
    const QString decodedText = utf8(*decoded);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    return decodedText.toStdString();
}

} // namespace zelno::corelib
