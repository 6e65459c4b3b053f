#pragma once

#include "state/scheduler.h"

#include <functional>
#include <optional>

namespace zelno {

// Runs an action at most once per period: a call within `period` of the last run (the bound included) does
// nothing. Measured on the steady clock, so a change of the wall clock neither blocks nor frees it.
class Throttler final {
public:
    explicit Throttler(Millis period = Millis(1000))
        : m_period(period) {}

    void call(const std::function<void()>& action);

private:
    Millis m_period;
    std::optional<SteadyTime> m_lastRun;
};

} // namespace zelno
