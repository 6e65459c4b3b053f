#pragma once

#include <QtGlobal>
#include <cmath>
#include <limits>
#include <optional>

namespace zelno {

// A real number truncated toward zero, held at the 64-bit limits instead of overflowing; none for NaN.
inline std::optional<qint64> truncatedToInteger(double value) {
    if (std::isnan(value))
        return std::nullopt;
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

} // namespace zelno
