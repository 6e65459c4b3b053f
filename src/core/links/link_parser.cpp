/*
 * Turns text into a subscription link. parse tries simple first, which returns a web link in
 * normal form, and only then deep, which unwraps a link carried inside one of the listed schemes.
 * The carried link comes back without being normalised or checked, so code that needs the normal
 * form has to pass it through simple itself. generateSubShareLink goes the other way, from a link
 * and a name to a text with the name as fragment.
 */
#include "core/links/link_parser.h"

#include "core/links/uri_reference.h"
#include "core/utils/validators.h"

#include <QUrl>

namespace zelno {

namespace {

const QString kOwnScheme = QStringLiteral("zelno");

int defaultPort(const QString& scheme) {
    if (scheme == u"http")
        return 80;
    if (scheme == u"https")
        return 443;
    if (scheme == u"ftp")
        return 21;
    // The value QUrl::port() gives for a missing port, so for any other scheme simple can only
    // clear a port that is not there.
    return -1;
}

// RFC 3986, 5.2.4.
QString removeDotSegments(QString input) {
    QString output;
    // lastIndexOf gives -1 when the output holds no slash; the clamp makes that an empty output,
    // so surplus ".." segments stop at the root.
    const auto dropLastSegment = [&output] { output.truncate(std::max<qsizetype>(0, output.lastIndexOf(u'/'))); };
    while (!input.isEmpty()) {
        if (input.startsWith(QStringLiteral("../"))) {
            input.remove(0, 3);
        } else if (input.startsWith(QStringLiteral("./"))) {
            input.remove(0, 2);
        } else if (input.startsWith(QStringLiteral("/./"))) {
            input.remove(0, 2);
        } else if (input == u"/.") {
            input = QStringLiteral("/");
        } else if (input.startsWith(QStringLiteral("/../"))) {
            // Leaves the slash that opens the next segment: for "/a/b/../c" the output "/a/b"
            // shrinks to "/a", and the remaining "/c" makes it "/a/c".
            input.remove(0, 3);
            dropLastSegment();
        } else if (input == u"/..") {
            input = QStringLiteral("/");
            dropLastSegment();
        } else if (input == u"." || input == u"..") {
            input.clear();
        } else {
            // Searching from 1 skips the segment's own leading slash. At least one character moves
            // to the output each time, so the loop ends.
            auto end = input.indexOf(u'/', 1);
            if (end < 0)
                end = input.size();
            output += input.left(end);
            input.remove(0, end);
        }
    }
    return output;
}

// A "url" that is present but empty still counts as found; a missing "name" gives an empty name.
std::optional<ParsedLink> fromUrlParameter(const QHash<QString, QString>& parameters) {
    const auto url = parameters.constFind(QStringLiteral("url"));
    if (url == parameters.cend())
        return std::nullopt;
    return ParsedLink{parameters.value(QStringLiteral("name")), *url};
}

} // namespace

const QStringList& LinkParser::deepLinkSchemes() {
    static const QStringList schemes{kOwnScheme,
                                     QStringLiteral("v2ray"),
                                     QStringLiteral("v2rayn"),
                                     QStringLiteral("v2rayng"),
                                     QStringLiteral("clash"),
                                     QStringLiteral("clashmeta"),
                                     QStringLiteral("sing-box")};
    return schemes;
}

std::optional<ParsedLink> LinkParser::parse(const QString& text) {
    // Far longer than any link: a pasted profile of megabytes is content, and parsing it as a link would copy it
    // several times over.
    constexpr qsizetype longestLink = 1024 * 1024;
    if (text.size() > longestLink)
        return std::nullopt;
    if (auto link = simple(text))
        return link;
    return deep(text);
}

std::optional<ParsedLink> LinkParser::simple(const QString& text) {
    if (!isUrl(text))
        return std::nullopt;
    QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    // The path is read in encoded form so that an escaped "%2F" is not taken for a segment
    // boundary.
    url.setPath(removeDotSegments(url.path(QUrl::FullyEncoded)), QUrl::TolerantMode);
    if (url.port() == defaultPort(url.scheme()))
        url.setPort(-1);
    // The name is read through UriReference, whose form decoding turns "?name=My+Sub" into "My
    // Sub".
    const QString normal = url.toString(QUrl::FullyEncoded);
    const auto uri = UriReference::parse(normal);
    if (!uri)
        return std::nullopt;
    return ParsedLink{uri->queryParameters().value(QStringLiteral("name")), normal};
}

std::optional<ParsedLink> LinkParser::deep(const QString& text) {
    const auto uri = UriReference::parse(text.trimmed());
    if (!uri || uri->scheme().isEmpty() || !uri->hasAuthority() || !deepLinkSchemes().contains(uri->scheme()))
        return std::nullopt;
    const auto parameters = uri->queryParameters();
    // Looked up first for each scheme, so a "url" parameter wins over a link in the path.
    if (auto link = fromUrlParameter(parameters))
        return link;
    // Only the app's own scheme may carry the link as its path, with the name as the fragment; an authority alone
    // carries nothing to download.
    if (uri->scheme() != kOwnScheme || uri->path().isEmpty())
        return std::nullopt;
    // After an authority a path that is not empty starts with "/", so exactly that slash is
    // dropped. The query split off by the parser belongs to the carried link and is put back
    // below.
    QString url = uri->path().mid(1);
    if (uri->hasQuery())
        url += u'?' + uri->query();
    return ParsedLink{uri->decodedFragment(), url};
}

QString LinkParser::generateSubShareLink(const QString& url, const QString& name) {
    const QUrl parsed(url, QUrl::TolerantMode);
    if (url.isEmpty() || !parsed.isValid())
        return QString();
    QUrl share;
    share.setScheme(parsed.scheme());
    share.setHost(parsed.host());
    // Encoded text out and tolerant parsing in carry existing escapes over unchanged, so "%20"
    // does not become "%2520".
    share.setPath(parsed.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    if (parsed.hasQuery())
        share.setQuery(parsed.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    share.setFragment(name, QUrl::TolerantMode);
    return share.toString(QUrl::FullyEncoded);
}

} // namespace zelno
