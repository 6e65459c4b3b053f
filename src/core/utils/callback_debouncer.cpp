/*
 * Each call cancels the pending timer and schedules its own action.
 */
#include "core/utils/callback_debouncer.h"

namespace zelno {

void CallbackDebouncer::call(std::function<void()> action) {
    m_pending.cancel();
    m_pending = Scheduler::current().schedule(m_delay, std::move(action));
}

} // namespace zelno
