#pragma once

#include <QString>

namespace zelno {

// Severity of a log record and the global threshold. All and Off serve only as thresholds.
enum class LoggerLevel : int {
    All = 0,
    Debug = 2,
    Info = 4,
    Warning = 8,
    Error = 16,
    Off = 100,
};

constexpr int priority(LoggerLevel level) {
    return static_cast<int>(level);
}

// "All", "Debug", "Info", "Warning", "Error" or "Off".
QString loggerLevelName(LoggerLevel level);

} // namespace zelno
