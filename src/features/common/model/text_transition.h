#pragma once

#include <QtGlobal>
#include <chrono>

namespace zelno {

// How a changed text comes in: over 250 ms it fades in, grows in width from 0.88 to full and slides down into place
// from a fifth of its height above. The text it replaces goes out the same way backwards.
struct TextTransition {
    static constexpr std::chrono::milliseconds duration{250};
    static constexpr qreal startWidth = 0.88;
    static constexpr qreal startLift = 0.2;

    qreal opacity = 1;
    // The share of the full width.
    qreal widthFactor = 1;
    // How far above its place, as a share of its height.
    qreal lift = 0;

    // At `progress` from 0 (just changed) to 1 (in place).
    static TextTransition at(qreal progress);

    bool operator==(const TextTransition&) const = default;
};

} // namespace zelno
