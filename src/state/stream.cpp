/*
 * Moves one listening between active, paused with events queued, cancelled and ended. Cancelling
 * and finishing both lead to one run of the cleanup, whether the source hands it over before or
 * after that moment.
 */
#include "state/stream.h"

namespace zelno::detail {

void SubscriptionState::setCleanup(Cleanup cleanup) {
    if (m_cleanupDone || !m_active) {
        // Cancelled or closed while the source was still starting.
        if (cleanup)
            cleanup();
        m_cleanupDone = true;
        return;
    }
    m_cleanup = std::move(cleanup);
}

void SubscriptionState::cancel() {
    if (!m_active)
        return;
    m_active = false;
    m_cancelled = true;
    m_buffer.clear();
    runCleanup();
}

void SubscriptionState::resume() {
    if (m_pauseCount == 0)
        return;
    if (--m_pauseCount > 0)
        return;
    auto self = shared_from_this();
    // A handler may pause or cancel in the middle of the drain: a pause stops the loop with the
    // rest still queued, a cancel empties the queue.
    while (!m_buffer.empty() && m_pauseCount == 0) {
        auto event = std::move(m_buffer.front());
        m_buffer.pop_front();
        event();
    }
}

void SubscriptionState::dispatch(std::function<void()> event) {
    if (isPaused()) {
        m_buffer.push_back(std::move(event));
        return;
    }
    event();
}

void SubscriptionState::finish() {
    m_active = false;
    runCleanup();
}

void SubscriptionState::runCleanup() {
    if (m_cleanupDone)
        return;
    m_cleanupDone = true;
    if (auto cleanup = std::exchange(m_cleanup, {}))
        cleanup();
}

} // namespace zelno::detail
