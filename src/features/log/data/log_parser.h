#pragma once

#include "features/log/model/log_entity.h"
#include "qcore.pb.h"

namespace zelno {

// Turns the core's log messages into log entries.
class LogParser final {
public:
    LogParser() = delete;

    // The core's trace level and any level it may add later read as debug; the time keeps its microseconds.
    static LogEntity parseLogProto(const qcore::LogMessage& message);
};

} // namespace zelno
