/*
 * Converts one core log message into a LogEntity, mapping its level and joining its two time
 * fields into microseconds.
 */
#include "features/log/data/log_parser.h"

namespace zelno {

namespace {

LogLevel levelOf(qcore::LogLevel level) {
    switch (level) {
    case qcore::INFO:
        return LogLevel::info;
    case qcore::WARNING:
        return LogLevel::warn;
    case qcore::ERROR:
        return LogLevel::error;
    case qcore::FATAL:
        return LogLevel::fatal;
    default:
        return LogLevel::debug;
    }
}

} // namespace

LogEntity LogParser::parseLogProto(const qcore::LogMessage& message) {
    // Integer division drops the nanoseconds below a microsecond: 2 seconds and 1999 nanoseconds
    // give 2000001.
    const qint64 micros = message.time().seconds() * 1'000'000 + message.time().nanos() / 1000;
    return LogEntity{
        .level = levelOf(message.level()),
        .time = UtcMicros(std::chrono::microseconds(micros)),
        .message = QString::fromStdString(message.message()),
    };
}

} // namespace zelno
