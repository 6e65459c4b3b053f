/*
 * Opens the log file on the first record, then writes and flushes each record under the mutex.
 * Text is built before the lock is taken, which keeps the locked part short.
 */
#include "core/logger/file_log_printer.h"

#include <cstdio>

namespace zelno {

FileLogPrinter::FileLogPrinter(QString path)
    : m_path(std::move(path)) {}

QString FileLogPrinter::formatLines(const LogRecord& record) {
    QString text = formatLogTime(record.time) + QStringLiteral(" - [") + loggerLevelName(record.level).left(1) +
                   QStringLiteral("] ") + record.loggerName + QStringLiteral(": ") + record.message + u'\n';
    if (record.error)
        text += *record.error + u'\n';
    if (record.stackTrace)
        text += *record.stackTrace + u'\n';
    return text;
}

void FileLogPrinter::onLog(const LogRecord& record) {
    const QByteArray bytes = formatLines(record).toUtf8();
    std::lock_guard lock(m_mutex);
    if (!m_openAttempted) {
        // Set before the attempt, so a file that cannot be opened is reported once and later
        // records are dropped without another try.
        m_openAttempted = true;
        auto file = std::make_unique<QFile>(m_path);
        if (file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Append)) {
            // Log lines name profiles and hosts: the user's alone, also when an earlier version left the file open.
            file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            m_file = std::move(file);
        } else {
            // Goes to stderr because a log call from here could come back to this printer while
            // m_mutex is held.
            std::fprintf(stderr, "cannot open log file [%s]: %s\n", qUtf8Printable(m_path),
                         qUtf8Printable(file->errorString()));
        }
    }
    if (!m_file)
        return;
    m_file->write(bytes);
    m_file->flush();
}

} // namespace zelno
