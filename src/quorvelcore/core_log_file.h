#pragma once

#include "core/logger/logger.h"
#include "qcore.pb.h"

#include <QFile>
#include <QString>
#include <memory>

namespace zelno {

// The core's log file: each message the core sends, appended as it arrives. The file is the user's alone; one that
// cannot be opened is logged once and then left alone. Not thread-safe: the UI thread writes it.
class CoreLogFile final {
public:
    explicit CoreLogFile(QString path);

    // "2026-12-16T00:20:01.123Z WARNING [config] message\n", one such line for each line of the message.
    static QString formatLines(const qcore::LogMessage& message);
    // The message's text without the local time stamp ("2026/12/16 01:20:01 ") the core begins it with for the log
    // page; a text without one stays whole. The file and the app's log carry the time of their own.
    static QString unstamped(const std::string& message);

    const QString& path() const { return m_path; }
    void append(const qcore::LogMessage& message);

private:
    const QString m_path;
    std::unique_ptr<QFile> m_file;
    bool m_openAttempted = false;
    const Logger m_logger = Logger::forType<CoreLogFile>();
};

} // namespace zelno
