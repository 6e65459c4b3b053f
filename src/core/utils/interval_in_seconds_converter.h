#pragma once

#include <QtGlobal>
#include <chrono>

namespace zelno {

// Durations as whole seconds in JSON.
class IntervalInSecondsConverter final {
public:
    IntervalInSecondsConverter() = delete;

    // Truncated towards zero: 90.9 s -> 90.
    static qint64 toJson(std::chrono::microseconds duration) {
        return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    }
    static std::chrono::seconds fromJson(qint64 seconds) { return std::chrono::seconds(seconds); }
};

} // namespace zelno
