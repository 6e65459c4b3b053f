#include "core/links/uri_reference.h"

#include <QRegularExpression>

namespace zelno {

namespace {

QString formDecode(QString component) {
    component.replace(u'+', u' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component.toUtf8()));
}

bool isValidPort(const QString& authority) {
    // The host may be an IPv6 literal in brackets, whose colons are not a port separator.
    const auto hostEnd = authority.lastIndexOf(u']');
    const auto colon = authority.lastIndexOf(u':');
    if (colon < 0 || colon < hostEnd || colon < authority.lastIndexOf(u'@'))
        return true;
    const QStringView port = QStringView(authority).mid(colon + 1);
    return std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

std::optional<UriReference> UriReference::parse(const QString& text) {
    // The splitting expression of RFC 3986, appendix B.
    static const QRegularExpression parts(
        QStringLiteral(R"(^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?$)"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression schemeSyntax(QStringLiteral(R"(^[A-Za-z][A-Za-z0-9+.\-]*$)"));
    const auto match = parts.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    UriReference uri;
    if (match.hasCaptured(2)) {
        uri.m_scheme = match.captured(2);
        if (!schemeSyntax.match(uri.m_scheme).hasMatch())
            return std::nullopt;
        uri.m_scheme = uri.m_scheme.toLower();
    }
    if (match.hasCaptured(3)) {
        uri.m_authority = match.captured(4);
        if (!isValidPort(*uri.m_authority))
            return std::nullopt;
    }
    uri.m_path = match.captured(5);
    if (match.hasCaptured(6))
        uri.m_query = match.captured(7);
    if (match.hasCaptured(8))
        uri.m_fragment = match.captured(9);
    return uri;
}

QString UriReference::userInfo() const {
    const QString authority = this->authority();
    const auto at = authority.lastIndexOf(u'@');
    return at < 0 ? QString() : authority.left(at);
}

QHash<QString, QString> UriReference::queryParameters() const {
    QHash<QString, QString> parameters;
    if (!m_query)
        return parameters;
    for (const QString& part : m_query->split(u'&')) {
        if (part.isEmpty())
            continue;
        const auto equals = part.indexOf(u'=');
        if (equals == 0)
            continue;
        if (equals < 0)
            parameters.insert(formDecode(part), QString());
        else
            parameters.insert(formDecode(part.left(equals)), formDecode(part.mid(equals + 1)));
    }
    return parameters;
}

} // namespace zelno
