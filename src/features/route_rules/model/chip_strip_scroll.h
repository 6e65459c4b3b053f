#pragma once

#include <algorithm>

namespace zelno {

// A strip of chips that may be wider than its space: how far it can scroll, which of its two scroll buttons show
// at an offset, and where a press of either takes it.
struct ChipStripScroll {
    static constexpr int step = 150;

    int contentWidth = 0;
    int viewWidth = 0;

    // Zero when the chips fit.
    int maximum() const { return std::max(0, contentWidth - viewWidth); }
    int clamped(int offset) const { return std::clamp(offset, 0, maximum()); }
    bool showsStartButton(int offset) const { return maximum() > 0 && offset > 0; }
    bool showsEndButton(int offset) const { return maximum() > 0 && offset < maximum(); }
    int towardsStart(int offset) const { return clamped(offset - step); }
    int towardsEnd(int offset) const { return clamped(offset + step); }
};

} // namespace zelno
