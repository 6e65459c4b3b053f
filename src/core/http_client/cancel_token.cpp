#include "core/http_client/cancel_token.h"

#include <map>
#include <vector>

namespace zelno {

struct CancelToken::State {
    bool cancelled = false;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::function<void()>> listeners;
};

CancelToken::Registration& CancelToken::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        reset();
        m_state = std::exchange(other.m_state, {});
        m_id = other.m_id;
    }
    return *this;
}

void CancelToken::Registration::reset() {
    if (auto state = std::exchange(m_state, {}).lock())
        state->listeners.erase(m_id);
}

CancelToken::CancelToken()
    : m_state(std::make_shared<State>()) {}

void CancelToken::cancel() const {
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // A listener may end other registrations (or its own) while this runs, so each is looked up again before its
    // turn.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, listener] : m_state->listeners)
        ids.push_back(id);
    const auto keepAlive = m_state;
    for (const auto id : ids) {
        const auto found = keepAlive->listeners.find(id);
        if (found == keepAlive->listeners.end())
            continue;
        const auto listener = std::move(found->second);
        keepAlive->listeners.erase(found);
        listener();
    }
}

bool CancelToken::isCancelled() const {
    return m_state->cancelled;
}

CancelToken::Registration CancelToken::onCancel(std::function<void()> action) const {
    if (m_state->cancelled) {
        action();
        return {};
    }
    const auto id = m_state->nextId++;
    m_state->listeners.emplace(id, std::move(action));
    return Registration(m_state, id);
}

} // namespace zelno
