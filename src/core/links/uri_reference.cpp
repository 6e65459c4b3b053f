/*
 * Splits a URI reference with one regular expression and decodes parts of it on request. parse
 * checks the scheme and the port, lower-cases the scheme and keeps the other parts as written,
 * with optionals that tell a missing authority, query or fragment from an empty one. Two decoders
 * serve different needs: queryParameters reads "+" as a blank through formDecode, while
 * percentDecoded keeps "+" and leaves escapes it cannot decode in place.
 */
#include "core/links/uri_reference.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace zelno {

namespace {

// The "+" is replaced before the escapes are decoded, so an escaped plus survives: "a+b%2Bc" gives
// "a b+c".
QString formDecode(QString component) {
    component.replace(u'+', u' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component.toUtf8()));
}

bool isValidPort(const QString& authority) {
    // The host may be an IPv6 literal in brackets, whose colons are not a port separator.
    const auto hostEnd = authority.lastIndexOf(u']');
    const auto colon = authority.lastIndexOf(u':');
    // A last colon in front of the "@" belongs to the user information, as in "u:p@host".
    if (colon < 0 || colon < hostEnd || colon < authority.lastIndexOf(u'@'))
        return true;
    const QStringView port = QStringView(authority).mid(colon + 1);
    // Holds for an empty range as well, so "host:" passes.
    return std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int hexValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

// The byte of the escape at `at` ("%4A"), or -1 when there is none.
int escapedByte(const QString& text, qsizetype at) {
    // Both digits must lie inside the text. The same bound lets percentDecoded ask about positions
    // past the end.
    if (at + 2 >= text.size() || text[at] != u'%')
        return -1;
    const int high = hexValue(text[at + 1]);
    const int low = hexValue(text[at + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// How many bytes the UTF-8 sequence led by `lead` has; 0 when `lead` cannot start one.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    // Reached by continuation bytes (0x80 to 0xBF) and by 0xF8 and above. Leads such as 0xC0 get a
    // length here and are left to the decoder to reject.
    return 0;
}

} // namespace

QString UriReference::percentDecoded(const QString& text) {
    QString decoded;
    decoded.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const int lead = escapedByte(text, at);
        if (lead < 0) {
            decoded += text[at++];
            continue;
        }
        // One character's escapes, decoded together or, when they are no UTF-8 character, kept as written.
        const int length = sequenceLength(static_cast<unsigned char>(lead));
        QByteArray bytes(1, static_cast<char>(lead));
        for (int i = 1; i < length; ++i) {
            // An escape is three characters long, so byte i starts at offset 3 * i: in "%C3%A9"
            // the length is 2 and the second escape is at offset 3.
            const int next = escapedByte(text, at + 3 * i);
            if (next < 0)
                break;
            bytes += static_cast<char>(next);
        }
        // A new stateless decoder for each character, so hasError speaks of these bytes alone.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString character = length > 0 && bytes.size() == length ? utf8(bytes) : QString();
        if (character.isEmpty() || utf8.hasError()) {
            // Only the first escape is kept as written, and the ones after it get their own turn:
            // "%C3%41" becomes "%C3A".
            decoded += text.mid(at, 3);
            at += 3;
            continue;
        }
        decoded += character;
        at += 3 * length;
    }
    return decoded;
}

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
