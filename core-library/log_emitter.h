#pragma once

#include "qcore.pb.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace zelno::corelib {

// Writes core log messages at a steady rate on its own thread, as a busy core does. Each message reads like a core
// line: a time-zone word, a clock word, then the text.
class LogEmitter final {
public:
    using Emit = std::function<void(qcore::LogMessage)>;

    explicit LogEmitter(Emit emit);
    LogEmitter(const LogEmitter&) = delete;
    LogEmitter& operator=(const LogEmitter&) = delete;
    ~LogEmitter();

    // 0 stops. Without a level the messages go round debug, info, warning and error.
    void setRate(std::uint32_t perSecond, std::optional<qcore::LogLevel> level);

    static qcore::LogMessage messageNumber(std::uint64_t number, std::optional<qcore::LogLevel> level);

private:
    void loop(const std::stop_token& stop);

    Emit emit_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::uint32_t perSecond_ = 0;
    std::optional<qcore::LogLevel> level_;
    std::uint64_t generation_ = 0;
    std::jthread thread_;
};

} // namespace zelno::corelib
