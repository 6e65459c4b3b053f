/*
 * Drops calls that come too soon after the last completed run.
 */
#include "core/utils/throttler.h"

namespace zelno {

void Throttler::call(const std::function<void()>& action) {
    if (m_lastRun && Scheduler::current().steadyNow() - *m_lastRun <= m_period)
        return;
    action();
    // Stamped after the action, so one that throws does not count.
    m_lastRun = Scheduler::current().steadyNow();
}

} // namespace zelno
