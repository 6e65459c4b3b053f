#include "log_lines.h"

#include <QRegularExpression>

namespace zelno::test {

namespace {

std::vector<LogLine> parse(const QString& text, const QRegularExpression& record) {
    std::vector<LogLine> lines;
    for (const QString& line : text.split(u'\n')) {
        const auto match = record.match(line);
        if (match.hasMatch())
            lines.push_back(
                {match.captured(u"level").left(1), match.captured(u"logger"), match.captured(u"message"), {}});
        else if (!lines.empty() && !line.isEmpty())
            lines.back().continuation << line;
    }
    return lines;
}

} // namespace

std::vector<LogLine> parseFileLog(const QString& text) {
    static const QRegularExpression record(
        QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}(\d{3})? - \[(?<level>[DIWE])\] (?<logger>[^:]+): (?<message>.*)$)"));
    return parse(text, record);
}

std::vector<LogLine> parseConsoleLog(const QString& text) {
    static const QRegularExpression record(QStringLiteral(
        R"(^\d\d:\d\d:\d\d\.\d{3}(\d{3})? \[(?<level>DEBUG|INFO|WARNING|ERROR)\] +\[(?<logger>[^\]]+)\] (?<message>.*)$)"));
    return parse(text, record);
}

QStringList linesOf(const std::vector<LogLine>& lines, const QString& logger) {
    static const QRegularExpression duration(QStringLiteral(R"(\d+ms)"));
    QStringList result;
    for (const LogLine& line : lines) {
        if (line.logger == logger)
            result << line.level + u' ' + QString(line.message).replace(duration, QStringLiteral("Nms"));
    }
    return result;
}

} // namespace zelno::test
