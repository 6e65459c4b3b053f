/*
 * Derives a profile's name, update interval and subscription figures from provider headers, the
 * user's overrides and the content. Raw response headers are first collected by responseHeaders,
 * then merged with header lines in the content and filtered by populateHeaders; parse reads the
 * outcome from the profile's populatedHeaders. The helpers report bad input by throwing, and parse
 * turns that into a ProfileFailure. Separately, profileOverride reduces headers and user switches
 * to a small JSON object of options. The code keeps no changing state between calls.
 */
#include "features/profile/model/subscription_parser.h"

#include "core/links/safe_decode_base64.h"
#include "core/links/uri_reference.h"
#include "core/utils/validators.h"
#include "features/profile/model/profile_json.h"
#include "features/profile/model/whole_number.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringTokenizer>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace zelno {

namespace {

using Json = nlohmann::ordered_json;

// The headers populateHeaders keeps. The comparison is exact, so entries must be lower case, as
// both header readers produce them.
const QStringList kProviderHeaders{
    QStringLiteral("profile-title"),         QStringLiteral("content-disposition"),
    QStringLiteral("subscription-userinfo"), QStringLiteral("profile-update-interval"),
    QStringLiteral("support-url"),           QStringLiteral("profile-web-page-url"),
    QStringLiteral("enable-warp"),           QStringLiteral("enable-psiphon"),
    QStringLiteral("enable-fragment"),
};

// The only keys profileOverride lets through. The "enable-" switches are absent because they are
// first translated into "tls-tricks", "chain-status" and "extra-security".
const QStringList kOverrideKeys{
    QStringLiteral("connection-test-url"), QStringLiteral("direct-dns-address"), QStringLiteral("remote-dns-address"),
    QStringLiteral("tls-tricks"),          QStringLiteral("chain-status"),       QStringLiteral("extra-security"),
};

constexpr int kContentHeaderLines = 10;
// Expiry seconds are kept within the years 1 to 9999, which date-times and the database's date functions handle.
constexpr qint64 kEarliestExpire = -62'135'596'800;
constexpr qint64 kLatestExpire = 253'402'300'799;
constexpr qint64 kMillisPerHour = 3'600'000;

// A link scheme without its colon and the name shown for it. `labelled` tells whether the link's
// fragment may replace that name.
struct Protocol {
    const char* scheme;
    const char* name;
    bool labelled;
};

// The order is free although some schemes begin alike: namedProtocol wants the colon right after
// the scheme, so "hy" does not match "hy2:".
constexpr Protocol kProtocols[] = {
    {"ss", "Shadowsocks", true}, {"ssconf", "Shadowsocks", true},
    {"vmess", "VMess", false},   {"vless", "VLESS", true},
    {"trojan", "Trojan", true},  {"tuic", "TUIC", true},
    {"hy2", "Hysteria2", true},  {"hysteria2", "Hysteria2", true},
    {"hy", "Hysteria", true},    {"hysteria", "Hysteria", true},
    {"ssh", "SSH", true},        {"wg", "WireGuard", true},
    {"awg", "AWG", true},        {"shadowtls", "ShadowTLS", true},
    {"mieru", "Mieru", true},    {"warp", "Warp", true},
};

// Header bytes as UTF-8 when they are that, else as Latin-1.
QString headerText(const QByteArray& bytes) {
    // Latin-1 gives every byte a character, so the fallback cannot fail.
    return QByteArrayView(bytes).isValidUtf8() ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// Reads "#name: value" and "//name: value" lines at the top of the content as headers. For
// example, "//profile-title: base64:QUJD" gives the name "profile-title" and the value
// "base64:QUJD".
HeaderMap contentHeaders(const QString& content) {
    static const QRegularExpression commentStart(QStringLiteral("^#|//"));
    const QString decoded = safeDecodeBase64(content);
    HeaderMap headers;
    qsizetype start = 0;
    // Lines of any kind count towards the limit, not only header lines. After the last line
    // `start` is one past the size, which ends the loop.
    for (int line = 0; line < kContentHeaderLines && start <= decoded.size(); ++line) {
        qsizetype end = decoded.indexOf(u'\n', start);
        if (end < 0)
            end = decoded.size();
        const QString text = decoded.mid(start, end - start);
        start = end + 1;
        // Only the first colon separates, so a value may hold colons of its own.
        const qsizetype colon = text.indexOf(u':');
        if (!(text.startsWith(u'#') || text.startsWith(QStringLiteral("//"))) || colon < 0)
            continue;
        QString key = text.left(colon);
        if (const auto match = commentStart.match(key); match.hasMatch())
            key.remove(match.capturedStart(), match.capturedLength());
        headers.set(key.trimmed().toLower(), text.mid(colon + 1).trimmed());
    }
    return headers;
}

QString strictUtf8(const QByteArray& bytes) {
    // Stateless makes an incomplete sequence at the end an error instead of leaving it pending.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw std::invalid_argument("the profile title is not valid UTF-8");
    return text;
}

QString base64Title(const QString& encoded) {
    QByteArray standard = encoded.toLatin1();
    // Checks the original characters, because toLatin1 has already replaced those it cannot hold.
    for (const QChar c : encoded) {
        if (c.unicode() > 0x7f)
            throw std::invalid_argument("the profile title is not valid Base64");
    }
    // Maps the URL-safe alphabet to the standard one, so titles in either form decode.
    standard.replace('-', '+').replace('_', '/');
    // Without this flag, illegal characters would be skipped and a damaged title would decode to
    // something else.
    const auto bytes = QByteArray::fromBase64Encoding(standard, QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        throw std::invalid_argument("the profile title is not valid Base64");
    return strictUtf8(*bytes);
}

// Takes the link's fragment as the name, else what follows the last slash. A last part of
// "sub.yaml?x=1" gives "sub", since the pattern removes everything from the ending on. The result
// is empty for a link that ends in a slash, and deriveName then falls back.
QString nameFromLink(const QString& link) {
    static const QRegularExpression fileEnding(QStringLiteral(R"(\.(json|yaml|yml|txt)[\s\S]*)"));
    const auto uri = UriReference::parse(link);
    if (!uri)
        throw std::invalid_argument("the profile link cannot be parsed");
    // Shown as the profile's name, so "%20" reads as a blank.
    if (!uri->fragment().isEmpty())
        return uri->decodedFragment();
    QString last = link.split(u'/').constLast();
    if (const auto match = fileEnding.match(last); match.hasMatch())
        last.truncate(match.capturedStart());
    return last;
}

// The display name of the content's first recognised share link, "WireGuard" for a WireGuard file.
std::optional<QString> namedProtocol(const QString& content) {
    // The section mark wins wherever it stands, even when share links come before it.
    if (content.contains(QStringLiteral("[Interface]")))
        return QStringLiteral("WireGuard");
    for (const QStringView line : QStringTokenizer(content, u'\n')) {
        // Only a line that begins with a known scheme is parsed: parsing copies the line, which may be megabytes of
        // JSON.
        const auto* known = std::ranges::find_if(kProtocols, [&line](const Protocol& protocol) {
            // The size test must come first: it keeps the index behind the scheme within the line.
            const QLatin1StringView scheme(protocol.scheme);
            return line.size() > scheme.size() && line[scheme.size()] == u':' &&
                   line.startsWith(scheme, Qt::CaseInsensitive);
        });
        if (known == std::end(kProtocols))
            continue;
        const auto uri = UriReference::parse(line.toString());
        if (!uri)
            continue;
        QString label;
        // Only what stands before the first " -> " becomes the label: a fragment "Home -> Work"
        // gives "Home".
        if (uri->hasFragment())
            label = QUrl::fromPercentEncoding(uri->fragment().section(QStringLiteral(" -> "), 0, 0).toUtf8());
        // An unlabelled scheme such as "vmess" gives its fixed name whatever its fragment says, as
        // does a link with an empty label.
        return known->labelled && !label.isEmpty() ? label : QString::fromLatin1(known->name);
    }
    return std::nullopt;
}

// Tries the sources by rank: the user's name, the title header, the file name in the disposition
// header, then the link of a remote profile. `content` is called only for a profile that is not
// remote and has no name by then, so callers can put costly work in it. Throws for a broken Base64
// title or a link that cannot be parsed.
QString deriveName(const ProfileEntity& profile, const std::function<QString()>& content) {
    const HeaderMap headers = profile.populatedHeaders().value_or(HeaderMap());
    QString name = profile.userOverride() ? profile.userOverride()->name.value_or(QString()) : QString();
    if (name.isEmpty()) {
        if (const auto title = headers.text(u"profile-title")) {
            static const QString prefix = QStringLiteral("base64:");
            name = title->startsWith(prefix) ? base64Title(title->mid(prefix.size())) : title->trimmed();
        }
    }
    if (name.isEmpty()) {
        if (const auto disposition = headers.text(u"content-disposition")) {
            static const QRegularExpression fileName(QStringLiteral(R"re(filename="([^"]*)")re"));
            // Without a match the capture is empty, so the next source gets its turn. Only a
            // quoted file name matches.
            name = fileName.match(*disposition).captured(1);
        }
    }
    if (const auto* remote = profile.remote(); remote && name.isEmpty())
        name = nameFromLink(remote->url.trimmed());
    if (!name.trimmed().isEmpty())
        return name;
    if (profile.remote())
        return QStringLiteral("Remote Profile");
    // An edited configuration usually holds no share link: a stored profile keeps the name it had.
    if (auto named = namedProtocol(content()))
        return *std::move(named);
    return profile.name().isEmpty() ? QStringLiteral("Unknown") : profile.name();
}

// Clamps before multiplying, so the product cannot overflow: 12 gives 43,200,000 ms, and counts
// beyond 2,562,047,788,015 hours in either direction stop there.
Millis hours(qint64 count) {
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / kMillisPerHour;
    return Millis(std::clamp(count, -limit, limit) * kMillisPerHour);
}

// No value means no automatic update interval. The user's switch-off wins over everything, then a
// positive interval of the user's, then the header; a user interval of 0 or less leaves the choice
// to the header.
std::optional<Millis> deriveInterval(const ProfileEntity& profile) {
    const auto& override = profile.userOverride();
    if (override && override->isAutoUpdateDisable)
        return std::nullopt;
    if (override && override->updateInterval && *override->updateInterval > 0)
        return hours(*override->updateInterval);
    const auto headers = profile.populatedHeaders().value_or(HeaderMap());
    if (const auto text = headers.text(u"profile-update-interval")) {
        bool ok = false;
        const qint64 count = text->trimmed().toLongLong(&ok);
        // A header such as "1.5" throws here, which makes the whole parse fail rather than only
        // the interval.
        if (!ok)
            throw std::invalid_argument("the profile update interval is not a whole number");
        return hours(count);
    }
    return std::nullopt;
}

// Whole numbers are tried first because a double holds only 53 bits and would round large counts.
// Forms such as "1.5e9" take the second way; text that is no number gives none.
std::optional<qint64> figureOf(const QString& text) {
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.toDouble(&ok);
    return ok ? truncatedToInteger(real) : std::nullopt;
}

// Reads "upload=1; download=2; total=3; expire=4" in any order, ignoring unknown keys. A part
// without "=" throws, while missing figures give no value, so the profile is kept without
// subscription information.
std::optional<SubscriptionInfo> parseSubscriptionInfo(const QString& text) {
    std::vector<std::pair<QString, std::optional<qint64>>> values;
    for (const QString& part : text.split(u';')) {
        const QStringList pieces = part.split(u'=');
        if (pieces.size() < 2)
            throw std::invalid_argument("a subscription-userinfo part has no \"=\"");
        const QString key = pieces[0].trimmed();
        const auto value = figureOf(pieces[1].trimmed());
        const auto found = std::ranges::find(values, key, &std::pair<QString, std::optional<qint64>>::first);
        // A repeated key takes its last value, even if that one is unreadable.
        if (found == values.end())
            values.emplace_back(key, value);
        else
            found->second = value;
    }
    const auto find = [&values](const char* key) {
        return std::ranges::find(values, QString::fromLatin1(key), &std::pair<QString, std::optional<qint64>>::first);
    };
    const auto upload = find("upload");
    const auto download = find("download");
    const auto total = find("total");
    const auto expire = find("expire");
    // Upload and download must be readable numbers. Total and expire need only be present, since
    // an unreadable one is treated like 0 below.
    if (upload == values.end() || !upload->second || download == values.end() || !download->second ||
        total == values.end() || expire == values.end())
        return std::nullopt;
    SubscriptionInfo info;
    info.upload = *upload->second;
    info.download = *download->second;
    // Zero stands for no limit: "total=0; expire=0" gives unlimitedTotal and the far expiry.
    info.total = total->second.value_or(0) == 0 ? SubscriptionInfo::unlimitedTotal : *total->second;
    const qint64 seconds = expire->second.value_or(0);
    info.expire = seconds == 0 ? SubscriptionInfo::neverExpires()
                               : QDateTime::fromSecsSinceEpoch(std::clamp(seconds, kEarliestExpire, kLatestExpire));
    return info;
}

std::optional<SubscriptionInfo> deriveSubscription(const ProfileEntity& profile) {
    const auto headers = profile.populatedHeaders().value_or(HeaderMap());
    const auto text = headers.text(u"subscription-userinfo");
    if (!text)
        return std::nullopt;
    auto info = parseSubscriptionInfo(*text);
    if (!info)
        return std::nullopt;
    // A link that fails isUrl is left out without losing the traffic figures. Both links depend on
    // the figures: without usable ones the function has already returned.
    const auto link = [&headers](QStringView key) -> std::optional<QString> {
        const auto value = headers.text(key);
        return value && isUrl(*value) ? value : std::nullopt;
    };
    info->webPageUrl = link(u"profile-web-page-url");
    info->supportUrl = link(u"support-url");
    return info;
}

} // namespace

// Groups repeated headers under their lower-cased name, so "Support-URL" and "support-url" become
// one entry. Names keep the order of their first appearance, and values the order received.
HeaderMap SubscriptionParser::responseHeaders(const QList<std::pair<QByteArray, QByteArray>>& raw) {
    std::vector<std::pair<QString, QStringList>> collected;
    for (const auto& [rawName, rawValue] : raw) {
        const QString name = QString::fromLatin1(rawName).toLower();
        const auto found = std::ranges::find(collected, name, &std::pair<QString, QStringList>::first);
        if (found == collected.end())
            collected.emplace_back(name, QStringList{headerText(rawValue)});
        else
            found->second << headerText(rawValue);
    }
    HeaderMap headers;
    for (auto& [name, values] : collected) {
        // A single value is stored as plain text and only repeated ones as a list.
        if (values.size() == 1)
            headers.set(name, values.front());
        else
            headers.set(name, std::move(values));
    }
    return headers;
}

// Fills a copy and returns it, so the given profile stays unchanged on failure. The helpers read
// `profile`, not the half-filled copy. Anything thrown, by `content` too, becomes the unexpected
// failure.
std::expected<ProfileEntity, ProfileFailure>
SubscriptionParser::parse(const ProfileEntity& profile, const QDateTime& now, const std::function<QString()>& content) {
    try {
        ProfileEntity result = profile;
        const QString name = deriveName(profile, content);
        if (auto* remote = std::get_if<RemoteProfileEntity>(&result.variant())) {
            const auto interval = deriveInterval(profile);
            // Options and figures are replaced even when nothing was derived, so values from an
            // earlier update do not linger.
            remote->options = interval ? std::optional(ProfileOptions{*interval}) : std::nullopt;
            remote->subInfo = deriveSubscription(profile);
        }
        std::visit(
            [&](auto& copy) {
                copy.name = name;
                copy.lastUpdate = now;
            },
            result.variant());
        return result;
    } catch (...) {
        return std::unexpected(unexpectedProfileFailure());
    }
}

// Merges headers from the response with those written in the content, then keeps the known ones
// that are not empty. The response wins: a content line only fills in a name the response lacks.
HeaderMap SubscriptionParser::populateHeaders(const QString& content, const std::optional<HeaderMap>& remoteHeaders) {
    HeaderMap merged = remoteHeaders.value_or(HeaderMap());
    const HeaderMap fromContent = contentHeaders(content);
    for (const auto& [name, value] : fromContent.entries()) {
        if (!merged.find(name))
            merged.set(name, value);
    }
    HeaderMap kept;
    for (const auto& [name, value] : merged.entries()) {
        if (kProviderHeaders.contains(name) && !textOf(value).isEmpty())
            kept.set(name, value);
    }
    return kept;
}

QString SubscriptionParser::protocol(const QString& content) {
    return namedProtocol(content).value_or(QStringLiteral("Unknown"));
}

// Builds the JSON text of the options a profile overrides. With only "enable-fragment" on, the
// result is {"tls-tricks":{"enable-fragment":true}}; with nothing to override it is {}.
QString SubscriptionParser::profileOverride(const std::optional<HeaderMap>& headers,
                                            const std::optional<UserOverride>& userOverride) {
    Json map = headers ? headers->toJson() : Json::object();
    const HeaderMap given = headers.value_or(HeaderMap());
    const auto switchedOn = [&given](QStringView header, std::optional<bool> chosen) {
        const HeaderValue* value = given.find(header);
        // Either side is enough to switch on: a user's false does not cancel a header that says
        // "true".
        return (value && textOf(*value) == u"true") || chosen.value_or(false);
    };
    const auto& user = userOverride;
    if (switchedOn(u"enable-warp", user ? user->enableWarp : std::nullopt)) {
        map["chain-status"] = "extra_security";
        // The double braces matter: a pair inside a list makes an object, whereas single braces
        // would make the array ["mode","warp"].
        map["extra-security"] = {{"mode", "warp"}};
    }
    // Runs after the warp step and overwrites both keys, so with both switched on the mode is
    // "psiphon".
    if (switchedOn(u"enable-psiphon", user ? user->enablePsiphon : std::nullopt)) {
        map["chain-status"] = "extra_security";
        map["extra-security"] = {{"mode", "psiphon"}};
    }
    if (switchedOn(u"enable-fragment", user ? user->enableFragment : std::nullopt))
        map["tls-tricks"] = {{"enable-fragment", true}};
    // Filtering comes last so that it covers header entries and the keys set above alike; nulls
    // and empty strings are dropped.
    Json kept = Json::object();
    for (const auto& [key, value] : map.items()) {
        const bool empty = value.is_null() || (value.is_string() && value.get<std::string>().empty());
        if (kOverrideKeys.contains(QString::fromStdString(key)) && !empty)
            kept[key] = value;
    }
    return QString::fromStdString(kept.dump());
}

// Does the same for a database record. Columns that are absent, hold an expression or are null
// count as not given, as there is no value to read. Unlike parse, it catches nothing, so malformed
// header JSON throws to the caller.
QString SubscriptionParser::profileOverrideHelper(const ProfileEntriesCompanion& record) {
    std::optional<HeaderMap> headers;
    if (record.populatedHeaders.isPresent() && !record.populatedHeaders.isExpression() &&
        record.populatedHeaders.value())
        headers = HeaderMap::fromJson(parseProfileJson(*record.populatedHeaders.value()));
    std::optional<QString> overrideText;
    if (record.userOverride.isPresent() && !record.userOverride.isExpression())
        overrideText = record.userOverride.value();
    return profileOverride(headers, UserOverride::fromStr(overrideText));
}

} // namespace zelno
