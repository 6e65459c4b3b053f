#pragma once

#include "singbox/model/log_level.h"

#include <QString>
#include <chrono>

namespace zelno {

using UtcMicros = std::chrono::sys_time<std::chrono::microseconds>;

// One line of the core's log.
struct LogEntity {
    LogLevel level = LogLevel::debug;
    UtcMicros time{};
    // As the core sent it.
    QString message;

    friend bool operator==(const LogEntity&, const LogEntity&) = default;
};

// "2024-05-01 10:00:00.000Z"; three more digits before the "Z" when the microseconds within the millisecond are
// not zero.
QString formatUtcTime(UtcMicros time);
// "LogEntity(level: LogLevel.warn, time: 2024-05-01 10:00:00.000Z, message: ...)"
QString textOf(const LogEntity& entity);

} // namespace zelno
