#include "core/links/safe_decode_base64.h"

#include <QStringDecoder>

namespace zelno {

namespace {

bool isAlphabetCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/' ||
           c == u'-' || c == u'_';
}

// Padded Base64 in either alphabet, converted to the standard one; none when the text is not that.
std::optional<QByteArray> standardForm(const QString& text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    const auto padding = text.endsWith(QStringLiteral("==")) ? 2 : text.endsWith(u'=') ? 1 : 0;
    QByteArray standard;
    standard.reserve(text.size());
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        const QChar c = text.at(i);
        if (!isAlphabetCharacter(c))
            return std::nullopt;
        standard.append(c == u'-' ? '+' : c == u'_' ? '/' : static_cast<char>(c.unicode()));
    }
    standard.append(padding, '=');
    return standard;
}

} // namespace

QString safeDecodeBase64(const QString& text) {
    const auto standard = standardForm(text);
    if (!standard)
        return text;
    const auto bytes =
        QByteArray::fromBase64Encoding(*standard, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return text;
    // Stateless, so a sequence cut off at the end counts as an error; a leading byte-order mark stays a character.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString decoded = decoder(*bytes);
    return decoder.hasError() ? text : decoded;
}

} // namespace zelno
