/*
 * Stores whole records and turns them into text only when asked, either as short lines or as one
 * searchable string.
 */
#include "log_capture.h"

namespace zelno::test {

void LogCapture::onLog(const LogRecord& record) {
    m_records.push_back(record);
}

QStringList LogCapture::lines() const {
    QStringList lines;
    for (const LogRecord& record : m_records)
        lines << loggerLevelName(record.level).left(1) + u' ' + record.loggerName + QStringLiteral(": ") +
                     record.message;
    return lines;
}

QString LogCapture::everything() const {
    QStringList texts;
    for (const LogRecord& record : m_records)
        texts << record.loggerName << record.message << record.error.value_or(QString())
              << record.stackTrace.value_or(QString());
    return texts.join(u'\n');
}

} // namespace zelno::test
