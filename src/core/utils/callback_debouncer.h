#pragma once

#include "state/scheduler.h"

#include <functional>

namespace zelno {

// Runs only the last action of a burst, once the burst has been quiet for `delay`.
class CallbackDebouncer final {
public:
    explicit CallbackDebouncer(Millis delay = Millis(200))
        : m_delay(delay) {}

    void call(std::function<void()> action);

private:
    Millis m_delay;
    Timer m_pending;
};

} // namespace zelno
