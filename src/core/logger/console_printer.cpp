/*
 * Formats a record first and takes the lock only to write it. The line, its stack trace and the
 * flush share one lock, so records from several threads do not interleave.
 */
#include "core/logger/console_printer.h"

#include <cstdio>
#include <mutex>

namespace zelno {

namespace {

// One mutex for all printers, since they share stdout.
std::mutex& outputMutex() {
    static std::mutex mutex;
    return mutex;
}

void writeLine(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

} // namespace

std::shared_ptr<ConsolePrinter> ConsolePrinter::shared() {
    static const auto instance = std::make_shared<ConsolePrinter>();
    return instance;
}

QString ConsolePrinter::formatLine(const LogRecord& record) {
    // Padding to 10 aligns the names: "[INFO]" gets four spaces, "[WARNING]" one. The error field
    // is not printed.
    const QString level = (u'[' + loggerLevelName(record.level).toUpper() + u']').leftJustified(10, u' ');
    return formatLogTime(record.time) + u' ' + level + QStringLiteral(" [") + record.loggerName + QStringLiteral("] ") +
           record.message;
}

void ConsolePrinter::onLog(const LogRecord& record) {
    const QString line = formatLine(record);
    std::lock_guard lock(outputMutex());
    writeLine(line);
    if (record.stackTrace)
        writeLine(*record.stackTrace);
    std::fflush(stdout);
}

} // namespace zelno
