#pragma once

#include "core/logger/logger_level.h"

#include <QString>
#include <chrono>
#include <optional>

namespace zelno {

struct LogRecord {
    LoggerLevel level = LoggerLevel::Info;
    QString message;
    QString loggerName;
    // Local time of day when the record was made.
    std::chrono::microseconds time{0};
    std::optional<QString> error;
    std::optional<QString> stackTrace;
};

// "HH:mm:ss.zzz", with three more digits when the microseconds within the millisecond are not zero.
QString formatLogTime(std::chrono::microseconds timeOfDay);

} // namespace zelno
