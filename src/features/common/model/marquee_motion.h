#pragma once

#include <QtGlobal>
#include <chrono>

namespace zelno {

// Where a one-line text that is wider than its space is scrolled to at a moment: it waits, moves to its end at a
// steady speed, waits there, moves back, and so on. A text that fits never moves.
class MarqueeMotion final {
public:
    static constexpr qreal pixelsPerSecond = 30;
    static constexpr std::chrono::milliseconds pause{2000};

    // `overflow`: how much wider the text is than its space, in pixels.
    explicit MarqueeMotion(qreal overflow);

    bool moves() const { return m_overflow > 0; }
    // One cycle: the wait at the start, the way out, the wait at the end and the way back.
    std::chrono::milliseconds period() const;
    // The scroll offset, from 0 (the start of the text shown) to the overflow (its end shown).
    qreal offsetAt(std::chrono::milliseconds elapsed) const;

private:
    std::chrono::milliseconds travel() const;

    qreal m_overflow;
};

} // namespace zelno
