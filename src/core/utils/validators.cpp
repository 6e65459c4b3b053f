/*
 * Checks user-typed text and masks addresses for display. Most validators build a regular
 * expression once, on their first call, and pass it to matches(). isUrl() scans by hand instead:
 * it finds the scheme, then asks numericHostEnd() and namedHostEnd() how far a host could reach,
 * first right after the scheme and then after each "@". Both return the latest possible end,
 * because a later end leaves less text behind it in which a line break could spoil the link.
 */
#include "core/utils/validators.h"

#include "core/utils/ecma_regex.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace zelno {

namespace {

// hasMatch() is also true for a match inside the text, so each pattern has to bring its own ^ and
// $.
bool matches(const QRegularExpression& regex, const QString& text) {
    return regex.match(text).hasMatch();
}

// Dart's trim: Unicode white space and the byte order mark.
QString trimmed(const QString& text) {
    // isSpace() does not cover U+FEFF, so the byte order mark is tested separately.
    auto isTrimmed = [](QChar c) { return c.isSpace() || c == QChar(0xfeff); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text.at(start)))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool isEcmaWhiteSpace(char32_t c) {
    return c == U'\t' || c == U'\n' || c == 0x0b || c == U'\f' || c == U'\r' || c == U' ' || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000 ||
           c == 0xfeff;
}

// The letters of a host name: a to z and everything from U+00A1 on, as the link pattern has them.
bool isHostLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || c >= 0xa1;
}

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool isLabelCharacter(char32_t c) {
    return isHostLetter(c) || isDigit(c);
}

// Label characters and single hyphens between them.
bool isLabel(std::u32string_view label) {
    // "a-b" passes; "-a", "a-" and "a--b" do not.
    if (label.empty() || !isLabelCharacter(label.front()) || !isLabelCharacter(label.back()))
        return false;
    return label.find(U"--") == std::u32string_view::npos;
}

// Where a host of four dotted groups of 1 to 3 digits that starts at `start` can end, at the latest; npos when none.
std::size_t numericHostEnd(std::u32string_view url, std::size_t start) {
    std::size_t at = start;
    for (int group = 0; group < 4; ++group) {
        std::size_t digits = 0;
        while (at + digits < url.size() && isDigit(url[at + digits]))
            ++digits;
        // The last group may be followed by more digits, which then count as text after the host:
        // in "1.2.3.4567" from 0 the group starts at 6 and the result is 9. Values are not limited
        // to 255 here.
        if (group == 3)
            return digits == 0 ? std::u32string_view::npos : at + std::min<std::size_t>(digits, 3);
        if (digits == 0 || digits > 3 || at + digits >= url.size() || url[at + digits] != U'.')
            return std::u32string_view::npos;
        at += digits + 1;
    }
    return std::u32string_view::npos;
}

// Where a host of dotted labels ending in a label that begins with two letters, starting at `start`, can end at the
// latest (the end of that label's letters); npos when none. Linear: this runs while the user types.
std::size_t namedHostEnd(std::u32string_view url, std::size_t start) {
    // Holds the best end so far while the scan goes on. For "a.bc.d1" from 0, "bc" sets it to 4;
    // "d1" has only one leading letter, so 4 is returned and ".d1" is left as text after the host.
    std::size_t end = std::u32string_view::npos;
    std::size_t labels = 0;
    for (std::size_t at = start;;) {
        // The first label cannot be the last one, since the host needs at least one dot.
        if (labels > 0) {
            std::size_t letters = at;
            while (letters < url.size() && isHostLetter(url[letters]))
                ++letters;
            if (letters - at >= 2)
                end = letters;
        }
        std::size_t dot = at;
        while (dot < url.size() && (isLabelCharacter(url[dot]) || url[dot] == U'-'))
            ++dot;
        // A label not followed by a dot, or a malformed one, ends the scan; an end found earlier
        // still stands.
        if (dot >= url.size() || url[dot] != U'.' || !isLabel(url.substr(at, dot - at)))
            return end;
        ++labels;
        at = dot + 1;
    }
}

// The first lookbehind forbids an empty folder name, as in a doubled backslash; the second forbids
// a blank or a dot right before the extension. "C:\Apps\run.exe" passes, "C:\Apps\run .exe" does
// not.
const QString kWindowsPath =
    QStringLiteral(R"(^[a-zA-Z]:\\([^<>:"\\/|?*]*(?<!\\)\\)*[^<>:"\\/|?*]+(?<![\s.])\.(exe|bat|cmd|com)$)");
// The last part must not be empty, so "/usr/" fails, and so does "/a//b".
const QString kLinuxPath = QStringLiteral(R"(^/([^/]*(?<!/)/)*[^/]+$)");
const QString kMacPath = QStringLiteral(R"(^/([^/:]*(?<!/)/)*[^/:]+$)");
const QString kWindowsName = QStringLiteral(R"(^[^<>:"\\/|?*]+(?<![\s.])\.(exe|bat|cmd|com)$)");
// The loosest of the three name patterns: whatever the other two accept has no backslash and
// passes here too.
const QString kLinuxName = QStringLiteral(R"(^[^\\]+$)");
const QString kMacName = QStringLiteral(R"(^[^\\:]+$)");

} // namespace

bool isPort(const QString& text) {
    // The branches cover 1 to 9999, 10000 to 59999, 60000 to 64999, 65000 to 65499, 65500 to 65529
    // and 65530 to 65535, so 65536 fits none.
    static const QRegularExpression regex = ecmaRegex(
        QStringLiteral(R"(^([1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])$)"));
    return matches(regex, text);
}

bool isPortOrPortRange(const QString& text) {
    // Both ports are matched on their own; their order is not compared.
    static const QRegularExpression regex = ecmaRegex(QStringLiteral(
        R"(^(65000|6[0-4]\d{3}|[1-5]\d{4}|[1-9]\d{0,3})(:(65000|6[0-4]\d{3}|[1-5]\d{4}|[1-9]\d{0,3}))?$)"));
    return matches(regex, text);
}

bool isUrl(const QString& text) {
    const std::u32string url = trimmed(text).toLower().toStdU32String();
    std::size_t hostStart = 0;
    for (const std::u32string_view scheme : {U"http://", U"https://", U"ftp://"}) {
        if (url.starts_with(scheme))
            hostStart = scheme.size();
    }
    // Zero can only mean that no scheme matched, as each scheme has a length above zero.
    if (hostStart == 0)
        return false;
    const std::size_t lastBreak = url.find_last_of(U"\n\r\u2028\u2029");
    // What follows the host may be anything but a line break.
    const auto endsBeforeNoBreak = [&](std::size_t end) {
        // A break may lie before the host's end because U+2028 and U+2029 count as host letters.
        return end != std::u32string::npos && (lastBreak == std::u32string::npos || end > lastBreak);
    };
    const auto fits = [&](std::size_t start) {
        return endsBeforeNoBreak(numericHostEnd(url, start)) || endsBeforeNoBreak(namedHostEnd(url, start));
    };
    if (fits(hostStart))
        return true;
    // Or the host follows user information: anything without white space, then "@".
    for (std::size_t at = hostStart; at < url.size() && !isEcmaWhiteSpace(url[at]); ++at) {
        if (url[at] == U'@' && at > hostStart && fits(at + 1))
            return true;
    }
    return false;
}

bool isDomain(const QString& text) {
    // The last label needs two characters: "a.io" passes, "a.b" does not.
    static const QRegularExpression regex = ecmaRegex(QStringLiteral(R"(^([a-zA-Z\d\-]+\.)+[a-zA-Z\d\-]{2,}$)"), true);
    return matches(regex, text);
}

bool isDomainSuffix(const QString& text) {
    static const QRegularExpression regex = ecmaRegex(QStringLiteral(R"(^\.[a-zA-Z\d\-]{2,}$)"), true);
    return matches(regex, text);
}

bool isIpCidr(const QString& text) {
    // Each group ends at 255: for "256" only "25" could match, and no dot follows it. The prefix
    // length ends at 32.
    static const QRegularExpression regex = ecmaRegex(QStringLiteral(
        R"(^((25[0-5]|2[0-4]\d|1\d\d|\d{1,2})\.){3}(25[0-5]|2[0-4]\d|1\d\d|\d{1,2})(\/(3[0-2]|[12]\d|\d))?$)"));
    return matches(regex, text);
}

bool isProcessPath(const QString& text) {
    static const QRegularExpression windowsPattern = ecmaRegex(kWindowsPath, true);
    static const QRegularExpression linuxPattern = ecmaRegex(kLinuxPath);
    static const QRegularExpression macPattern = ecmaRegex(kMacPath);
    // One fitting pattern is enough, whichever platform the app runs on.
    return matches(windowsPattern, text) || matches(linuxPattern, text) || matches(macPattern, text);
}

bool isProcessName(const QString& text) {
    static const QRegularExpression windowsPattern = ecmaRegex(kWindowsName, true);
    static const QRegularExpression linuxPattern = ecmaRegex(kLinuxName);
    static const QRegularExpression macPattern = ecmaRegex(kMacName);
    return matches(windowsPattern, text) || matches(linuxPattern, text) || matches(macPattern, text);
}

QString obscureIp(const QString& text) {
    if (text.contains(u'.')) {
        const QStringList parts = text.split(u'.');
        return parts.first() + QStringLiteral(".*.*.") + parts.last();
    }
    if (text.contains(u':')) {
        QStringList parts = text.split(u':');
        // Masks keep the length of each group, so an empty group stays empty and "::" survives.
        for (qsizetype i = 1; i < parts.size(); ++i)
            parts[i] = QString(parts[i].size(), u'*');
        return parts.join(u':');
    }
    return QStringLiteral("*.*.*.*");
}

} // namespace zelno
