/*
 * Prepares outside text for translated sentences, and plain sentences for rich text labels.
 */
#include "core/localization/outside_text.h"

namespace zelno {

namespace {

constexpr char16_t firstStrongIsolate = u'\u2068';
constexpr char16_t popDirectionalIsolate = u'\u2069';

// Includes the isolate marks themselves, as a U+2069 inside the text would close the isolate
// early.
bool isBidiControl(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\u061C' || u == u'\u200E' || u == u'\u200F' || (u >= u'\u202A' && u <= u'\u202E') ||
           (u >= u'\u2066' && u <= u'\u2069');
}

} // namespace

QString isolateOutsideText(QStringView text) {
    QString result;
    result.reserve(text.size() + 2);
    result += QChar(firstStrongIsolate);
    for (QChar c : text)
        if (!isBidiControl(c))
            result += c;
    result += QChar(popDirectionalIsolate);
    return result;
}

QString plainTextAsRichText(QStringView text) {
    // Escaping comes first; done afterwards, it would turn the inserted break tags into visible
    // text.
    return text.toString().toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

} // namespace zelno
