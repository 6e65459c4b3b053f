#pragma once

#include "core/logger/log_printer.h"
#include "core/logger/logger_level.h"

#include <memory>

namespace zelno {

// The process-wide root of all loggers: one printer and one threshold.
class LogRoot final {
public:
    LogRoot() = delete;

    // Replaces the root printer; from then on records reach only `printer`.
    static void install(std::shared_ptr<LogPrinter> printer, LoggerLevel threshold);
    static LoggerLevel threshold();
    static bool passes(LoggerLevel level);
    static void dispatch(const LogRecord& record);
};

} // namespace zelno
