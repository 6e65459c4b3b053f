#pragma once

#include "core/logger/log_printer.h"

#include <QFile>
#include <memory>
#include <mutex>

namespace zelno {

// Writes records to the application log file. The file is emptied when the first record arrives; after that every
// record is appended and flushed at once. The handle is in append mode, so emptying the file from elsewhere while it
// is open leaves no hole before the next record.
class FileLogPrinter final : public LogPrinter {
public:
    explicit FileLogPrinter(QString path);

    // "15:44:00.000 - [I] bootstrap: message\n", then the error and the stack trace on lines of their own.
    static QString formatLines(const LogRecord& record);

    const QString& path() const { return m_path; }
    void onLog(const LogRecord& record) override;

private:
    const QString m_path;
    std::mutex m_mutex;
    std::unique_ptr<QFile> m_file;
    bool m_openAttempted = false;
};

} // namespace zelno
