/*
 * Computes a marquee's scroll offset purely from the elapsed time, keeping no running state.
 */
#include "features/common/model/marquee_motion.h"

#include <cmath>

namespace zelno {

MarqueeMotion::MarqueeMotion(qreal overflow)
    : m_overflow(std::max<qreal>(0, overflow)) {}

std::chrono::milliseconds MarqueeMotion::travel() const {
    return std::chrono::milliseconds(std::llround(m_overflow / pixelsPerSecond * 1000));
}

std::chrono::milliseconds MarqueeMotion::period() const {
    return moves() ? 2 * pause + 2 * travel() : std::chrono::milliseconds(0);
}

// With an overflow of 90, travel is 3000 ms and the period 10000 ms: 3500 ms gives 45, 6000 gives
// 90, 8500 gives 45 again.
qreal MarqueeMotion::offsetAt(std::chrono::milliseconds elapsed) const {
    // Also keeps the modulo below from dividing by a zero period.
    if (!moves() || elapsed.count() < 0)
        return 0;
    const auto way = travel();
    auto t = elapsed % period();
    if (t < pause)
        return 0;
    t -= pause;
    if (t < way)
        return std::min(m_overflow, t.count() * pixelsPerSecond / 1000);
    t -= way;
    if (t < pause)
        return m_overflow;
    t -= pause;
    return std::max<qreal>(0, m_overflow - t.count() * pixelsPerSecond / 1000);
}

} // namespace zelno
