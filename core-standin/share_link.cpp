/*
 * Reads a share link down to its type, host, port and name; credentials and query options are not
 * kept. `parseShareLink` splits off the scheme and the name after "#", then picks a reader: a
 * vmess or ss link without "@" holds its address inside Base64, while the others carry it in plain
 * text. An address that was found goes through `entryOf`, which refuses an empty host or a bad
 * port with nullopt. `decodeBase64Body` stands apart and unpacks a whole text, such as a list of
 * links.
 */
#include "share_link.h"

#include "core/utils/bounded_json.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QUrl>
#include <cctype>
#include <nlohmann/json.hpp>

namespace zelno::standin {
namespace {

struct Scheme {
    std::string_view scheme;
    std::string_view type;
};

constexpr Scheme kSchemes[] = {
    {"vless", "vless"},         {"vmess", "vmess"},   {"trojan", "trojan"},     {"ss", "shadowsocks"},
    {"hysteria2", "hysteria2"}, {"hy2", "hysteria2"}, {"hysteria", "hysteria"}, {"tuic", "tuic"},
    {"wireguard", "wireguard"}, {"wg", "wireguard"},
};

// Schemes match in any letter case, and two may share a type: "HY2" and "hysteria2" both give
// "hysteria2".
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
    text.replace('-', '+').replace('_', '/');
    // Restores missing padding: "YWI" becomes "YWI=" and decodes to "ab".
    while (text.size() % 4 != 0) {
        text.append('=');
    }
    // By default Qt skips characters outside the alphabet, which would turn ordinary text into
    // junk bytes; with this flag such input fails instead.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

// Takes a long long so that the range is tested before narrowing: 4294967739 would otherwise wrap
// to 443. The -1 that callers get from QUrl for an absent port is refused here as well.
std::optional<std::uint32_t> validPort(long long port) {
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(port);
}

std::optional<OutboundEntry> entryOf(std::string_view type, const QString& host, long long port, const QString& name) {
    const auto checkedPort = validPort(port);
    if (host.isEmpty() || !checkedPort) {
        return std::nullopt;
    }
    OutboundEntry entry{name.toStdString(), std::string(type), host.toStdString(), *checkedPort};
    // A link without a name is called after its address, such as "example.com:443". Two links can
    // end up with the same tag, so uniqueness is left to the caller.
    if (entry.tag.empty()) {
        entry.tag = entry.host + ":" + std::to_string(entry.port);
    }
    return entry;
}

// The older vmess form: Base64 of a JSON object with "add", "port" and "ps".
std::optional<OutboundEntry> parseVmessJson(const QByteArray& payload) {
    const auto decoded = decodeBase64(payload);
    if (!decoded) {
        return std::nullopt;
    }
    const auto parsed = parseBoundedJson(decoded->toStdString());
    if (!parsed) {
        return std::nullopt;
    }
    const auto& json = *parsed;
    if (!json.is_object() || !json.contains("add") || !json["add"].is_string() || !json.contains("port")) {
        return std::nullopt;
    }
    // The port may be a number or a string of digits. A value of another kind leaves 0, which
    // `entryOf` refuses.
    long long port = 0;
    const auto& portValue = json["port"];
    if (portValue.is_number_integer()) {
        port = portValue.get<long long>();
    } else if (portValue.is_string()) {
        bool ok = false;
        port = QString::fromStdString(portValue.get<std::string>()).toLongLong(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    const auto name = json.contains("ps") && json["ps"].is_string() ? json["ps"].get<std::string>() : std::string();
    return entryOf("vmess", QString::fromStdString(json["add"].get<std::string>()), port, QString::fromStdString(name));
}

// The legacy shadowsocks form: Base64 of "method:password@host:port" before the name.
std::optional<OutboundEntry> parseLegacyShadowsocks(const QByteArray& payload, const QString& name) {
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
    const QUrl inner(QStringLiteral("ss://user@") + plain.mid(at + 1), QUrl::StrictMode);
    if (!inner.isValid()) {
        return std::nullopt;
    }
    return entryOf("shadowsocks", inner.host(), inner.port(-1), name);
}

} // namespace

std::optional<OutboundEntry> parseShareLink(std::string_view line) {
    const auto text = QString::fromUtf8(line.data(), qsizetype(line.size())).trimmed();
    const auto schemeEnd = text.indexOf(QStringLiteral("://"));
    if (schemeEnd <= 0) {
        return std::nullopt;
    }
    const auto type = typeOfScheme(text.left(schemeEnd));
    if (!type) {
        return std::nullopt;
    }
    const auto rest = text.mid(schemeEnd + 3);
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
    // From "a/b=@example.com:51820/" the last "@" leaves "example.com:51820/", and the cut at "/"
    // gives "example.com:51820". Without an "@" lastIndexOf gives -1, so `mid` starts at 0 and
    // keeps the whole text.
    const auto address = beforeQuery.mid(beforeQuery.lastIndexOf(QLatin1Char('@')) + 1).section(QLatin1Char('/'), 0, 0);
    const QUrl url(QStringLiteral("x://") + address, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return entryOf(*type, url.host(), url.port(-1), name);
}

std::optional<std::string> decodeBase64Body(std::string_view body) {
    QByteArray compact;
    compact.reserve(qsizetype(body.size()));
    for (const char c : body) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            compact.append(c);
        }
    }
    // Whatever padding came along is dropped, since `decodeBase64` works out the right amount
    // itself.
    while (compact.endsWith('=')) {
        compact.chop(1);
    }
    const auto decoded = decodeBase64(compact);
    if (!decoded || decoded->isEmpty()) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder's call returns a proxy that converts only when it is turned into a string, so
    // `text` needs its explicit type: with auto, `hasError` would be asked before anything was
    // decoded.
    const QString text = utf8(*decoded);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    return text.toStdString();
}

} // namespace zelno::standin
