#pragma once

#include "core/logger/log_printer.h"

#include <QStringList>
#include <vector>

namespace zelno::test {

// Keeps every log record; lines read "<level letter> <logger>: <message>".
class LogCapture final : public LogPrinter {
public:
    void onLog(const LogRecord& record) override;
    QStringList lines() const;
    // Every text of every record: messages, errors and stack traces.
    QString everything() const;
    void clear() { m_records.clear(); }

private:
    std::vector<LogRecord> m_records;
};

} // namespace zelno::test
