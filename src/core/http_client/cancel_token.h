#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace zelno {

// Lets a caller stop a request: cancelling aborts what is in flight and sends nothing more. Copies share one state,
// so the caller keeps one copy and hands another to the request.
class CancelToken final {
    struct State;

public:
    // Ends a listener's interest in the token when destroyed.
    class Registration final {
    public:
        Registration() = default;
        Registration(std::weak_ptr<State> state, std::uint64_t id)
            : m_state(std::move(state))
            , m_id(id) {}
        Registration(Registration&& other) noexcept
            : m_state(std::exchange(other.m_state, {}))
            , m_id(other.m_id) {}
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { reset(); }

        void reset();

    private:
        std::weak_ptr<State> m_state;
        std::uint64_t m_id = 0;
    };

    CancelToken();

    // Idempotent.
    void cancel() const;
    bool isCancelled() const;
    // Calls `action` once when the token is cancelled, or at once when it already is.
    [[nodiscard]] Registration onCancel(std::function<void()> action) const;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zelno
