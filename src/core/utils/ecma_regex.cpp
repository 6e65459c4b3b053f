/*
 * Translates an ECMAScript pattern to PCRE syntax in one pass from left to right, then compiles
 * it. Constructs that differ are rewritten as they are met and the rest is copied. inClass records
 * whether the position is within brackets, where dots and dollars are literal and expansions must
 * not add brackets of their own.
 */
#include "core/utils/ecma_regex.h"

namespace zelno {

namespace {

// ECMAScript white space and line terminators, as the body of a character class.
const QString kWhiteSpace = QStringLiteral(
    "\\t\\n\\x{0b}\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}");
const QString kNotLineTerminator = QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");

bool isHex(QChar c) {
    return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QChar otherCase(QChar c) {
    return c.isLower() ? c.toUpper() : c.toLower();
}

} // namespace

QRegularExpression ecmaRegex(const QString& pattern, bool caseInsensitive) {
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern.at(i + 1);
            if (next == u'u' && i + 5 < pattern.size() && isHex(pattern.at(i + 2)) && isHex(pattern.at(i + 3)) &&
                isHex(pattern.at(i + 4)) && isHex(pattern.at(i + 5))) {
                const QString hex = pattern.mid(i + 2, 4).toLower();
                const bool endsRange = inClass && out.endsWith(u'-') && hex == QStringLiteral("ffff");
                out += endsRange ? QStringLiteral("\\x{10ffff}") : QStringLiteral("\\x{") + hex + u'}';
                i += 5;
            } else if (next == u's') {
                out += inClass ? kWhiteSpace : u'[' + kWhiteSpace + u']';
                ++i;
            } else if (next == u'S' && !inClass) {
                out += QStringLiteral("[^") + kWhiteSpace + u']';
                ++i;
            } else {
                // Other escapes are copied as a pair, so an escaped bracket, dot or dollar does
                // not reach the branches below that would give it a special meaning.
                out += c;
                out += next;
                ++i;
            }
        } else if (inClass) {
            if (c == u']')
                inClass = false;
            if (caseInsensitive && isAsciiLetter(c) && i + 2 < pattern.size() && pattern.at(i + 1) == u'-' &&
                isAsciiLetter(pattern.at(i + 2))) {
                // Both ends of a letter range are taken together, so [a-f] becomes [a-fA-F].
                // Letter by letter it would become [aA-fF], whose range runs from A to f and takes
                // in punctuation.
                const QChar last = pattern.at(i + 2);
                out += QString(c) + u'-' + last + otherCase(c) + u'-' + otherCase(last);
                i += 2;
            } else {
                out += c;
                if (caseInsensitive && isAsciiLetter(c))
                    out += otherCase(c);
            }
        } else if (caseInsensitive && isAsciiLetter(c)) {
            out += u'[';
            out += c;
            out += otherCase(c);
            out += u']';
        } else if (c == u'[') {
            inClass = true;
            out += c;
        } else if (c == u'$') {
            // PCRE's own $ would also match before a final newline.
            out += QStringLiteral("\\z");
        } else if (c == u'.') {
            out += kNotLineTerminator;
        } else {
            out += c;
        }
    }
    QRegularExpression regex(out);
    regex.optimize();
    return regex;
}

} // namespace zelno
