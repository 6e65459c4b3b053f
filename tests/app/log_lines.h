#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zelno::test {

// One record as the app log file or the console shows it: "D", "I", "W" or "E", the logger, the message, and the
// lines that follow it (error, stack trace, the rest of a message of several lines).
struct LogLine {
    QString level;
    QString logger;
    QString message;
    QStringList continuation;
};

// The records of an app log file's text ("HH:mm:ss.zzz - [I] logger: message").
std::vector<LogLine> parseFileLog(const QString& text);
// The records of console output ("HH:mm:ss.zzz [INFO]     [logger] message").
std::vector<LogLine> parseConsoleLog(const QString& text);
// "I initializing [x]", "D [x] initialized in Nms": the lines of one logger, durations written as N.
QStringList linesOf(const std::vector<LogLine>& lines, const QString& logger);

} // namespace zelno::test
