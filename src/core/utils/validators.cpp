#include "core/utils/validators.h"

#include "core/utils/ecma_regex.h"

namespace zelno {

namespace {

bool matches(const QRegularExpression& regex, const QString& text) {
    return regex.match(text).hasMatch();
}

// Dart's trim: Unicode white space and the byte order mark.
QString trimmed(const QString& text) {
    auto isTrimmed = [](QChar c) { return c.isSpace() || c == QChar(0xfeff); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text.at(start)))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

const QString kWindowsPath =
    QStringLiteral(R"(^[a-zA-Z]:\\([^<>:"\\/|?*]*(?<!\\)\\)*[^<>:"\\/|?*]+(?<![\s.])\.(exe|bat|cmd|com)$)");
const QString kLinuxPath = QStringLiteral(R"(^/([^/]*(?<!/)/)*[^/]+$)");
const QString kMacPath = QStringLiteral(R"(^/([^/:]*(?<!/)/)*[^/:]+$)");
const QString kWindowsName = QStringLiteral(R"(^[^<>:"\\/|?*]+(?<![\s.])\.(exe|bat|cmd|com)$)");
const QString kLinuxName = QStringLiteral(R"(^[^\\]+$)");
const QString kMacName = QStringLiteral(R"(^[^\\:]+$)");

} // namespace

bool isPort(const QString& text) {
    static const QRegularExpression regex = ecmaRegex(
        QStringLiteral(R"(^([1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])$)"));
    return matches(regex, text);
}

bool isPortOrPortRange(const QString& text) {
    static const QRegularExpression regex = ecmaRegex(QStringLiteral(
        R"(^(65000|6[0-4]\d{3}|[1-5]\d{4}|[1-9]\d{0,3})(:(65000|6[0-4]\d{3}|[1-5]\d{4}|[1-9]\d{0,3}))?$)"));
    return matches(regex, text);
}

bool isUrl(const QString& text) {
    static const QRegularExpression regex = ecmaRegex(QStringLiteral(
        R"(^(?:(?:https?|ftp):\/\/)(?:\S+(?::\S*)?@)?(?:(?:[0-9]{1,3}\.){3}[0-9]{1,3}|(?:(?:[a-z\u00a1-\uffff0-9]+-?)*[a-z\u00a1-\uffff0-9]+)(?:\.(?:[a-z\u00a1-\uffff0-9]+-?)*[a-z\u00a1-\uffff0-9]+)*(?:\.(?:[a-z\u00a1-\uffff]{2,})))(?::\d{2,5})?(?:\/[^\s]*)?#?.*$)"));
    return matches(regex, trimmed(text).toLower());
}

bool isDomain(const QString& text) {
    static const QRegularExpression regex = ecmaRegex(QStringLiteral(R"(^([a-zA-Z\d\-]+\.)+[a-zA-Z\d\-]{2,}$)"), true);
    return matches(regex, text);
}

bool isDomainSuffix(const QString& text) {
    static const QRegularExpression regex = ecmaRegex(QStringLiteral(R"(^\.[a-zA-Z\d\-]{2,}$)"), true);
    return matches(regex, text);
}

bool isIpCidr(const QString& text) {
    static const QRegularExpression regex = ecmaRegex(QStringLiteral(
        R"(^((25[0-5]|2[0-4]\d|1\d\d|\d{1,2})\.){3}(25[0-5]|2[0-4]\d|1\d\d|\d{1,2})(\/(3[0-2]|[12]\d|\d))?$)"));
    return matches(regex, text);
}

bool isProcessPath(const QString& text) {
    static const QRegularExpression windowsPattern = ecmaRegex(kWindowsPath, true);
    static const QRegularExpression linuxPattern = ecmaRegex(kLinuxPath);
    static const QRegularExpression macPattern = ecmaRegex(kMacPath);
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
        for (qsizetype i = 1; i < parts.size(); ++i)
            parts[i] = QString(parts[i].size(), u'*');
        return parts.join(u':');
    }
    return QStringLiteral("*.*.*.*");
}

} // namespace zelno
