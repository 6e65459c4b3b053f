#pragma once

#include "state/scheduler.h"

#include <functional>
#include <optional>
#include <utility>

namespace zelno {

// A trailing throttle that can be paused. A value after a quiet spell opens a window; when it closes, the newest
// value of the window is delivered. While paused, values replace each other instead of queueing, so a long pause
// holds one value; resuming lets the held value through the next window.
template <typename T> class HeldLatestThrottle final {
public:
    HeldLatestThrottle(Millis window, std::function<void(T)> deliver)
        : m_window(window)
        , m_deliver(std::move(deliver)) {}

    void push(T value) {
        m_pending = std::move(value);
        if (!m_paused)
            openWindow();
    }
    // The source ended: what is held goes out now, or on resuming.
    void flush() {
        if (m_paused)
            return;
        m_timer.cancel();
        deliverPending();
    }
    void pause() {
        m_paused = true;
        m_timer.cancel();
    }
    void resume() {
        m_paused = false;
        if (m_pending)
            openWindow();
    }
    bool isPaused() const { return m_paused; }
    // Forgets the held value and runs again.
    void reset() {
        m_timer.cancel();
        m_pending.reset();
        m_paused = false;
    }

private:
    void openWindow() {
        if (m_timer.isActive())
            return;
        m_timer = Scheduler::current().schedule(m_window, [this] {
            m_timer = Timer();
            deliverPending();
        });
    }
    void deliverPending() {
        if (auto value = std::exchange(m_pending, std::nullopt))
            m_deliver(std::move(*value));
    }

    Millis m_window;
    std::function<void(T)> m_deliver;
    std::optional<T> m_pending;
    bool m_paused = false;
    Timer m_timer;
};

} // namespace zelno
