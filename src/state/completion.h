/*
 * Stores one outcome and resumes the coroutines waiting for it. An awaiter that finds the outcome
 * present carries on at once; otherwise its handle is queued until complete or fail runs.
 * withTimeout builds on this by letting a task and a timer race for the same Completion. There is
 * no locking, so all calls have to come from one thread.
 */
#pragma once

// Completion<T>: a value or error that arrives later, awaitable by any number of coroutines.
// withTimeout: waits for a task at most `limit`; on time-out it fails with TimeoutError while the task itself goes
// on in the background.
//
//   auto done = std::make_shared<Completion<int>>();
//   ... done->complete(42);                         // elsewhere
//   int value = co_await done->wait();
//   int fast = co_await withTimeout(loadSomething(), 1000ms);   // throws TimeoutError after 1 s

#include "state/scheduler.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace zelno {

class TimeoutError : public std::runtime_error {
public:
    explicit TimeoutError(Millis limit)
        : std::runtime_error("TimeoutException after " + std::to_string(limit.count()) + "ms: Future not completed")
        , m_limit(limit) {}
    Millis limit() const { return m_limit; }

private:
    Millis m_limit;
};

template <typename T> class Completion : public std::enable_shared_from_this<Completion<T>> {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

public:
    bool isDone() const { return m_value.has_value() || m_error; }

    // The first outcome wins and later calls do nothing. withTimeout relies on this: with a 1000
    // ms limit, a task finishing at 1500 ms finds the TimeoutError already stored and its result
    // is dropped.
    template <typename... V> void complete(V&&... value) {
        if (isDone())
            return;
        if constexpr (std::is_void_v<T>)
            m_value.emplace(true);
        else
            m_value.emplace(std::forward<V>(value)...);
        resumeWaiters();
    }
    void fail(std::exception_ptr error) {
        if (isDone())
            return;
        m_error = std::move(error);
        resumeWaiters();
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<Completion> completion)
            : m_completion(std::move(completion)) {}
        bool await_ready() const noexcept { return m_completion->isDone(); }
        void await_suspend(std::coroutine_handle<> handle) { m_completion->m_waiters.push_back(handle); }
        // Returns a copy of the stored value, because several coroutines may await the same
        // completion.
        T await_resume() {
            if (m_completion->m_error)
                std::rethrow_exception(m_completion->m_error);
            if constexpr (!std::is_void_v<T>)
                return *m_completion->m_value;
        }

    private:
        std::shared_ptr<Completion> m_completion;
    };

    // The object must be owned by a shared_ptr, otherwise shared_from_this throws
    // std::bad_weak_ptr. The awaiter shares that ownership while its coroutine is suspended.
    Awaiter wait() { return Awaiter(this->shared_from_this()); }

private:
    void resumeWaiters() {
        // A resumed coroutine may release the last outside owner, so this reference keeps the
        // object valid until the loop ends.
        auto keepAlive = this->shared_from_this();
        // The queue is emptied first, so each handle is resumed once. The outcome is already set,
        // so a new wait from a resumed coroutine does not queue.
        auto waiters = std::exchange(m_waiters, {});
        for (auto handle : waiters)
            handle.resume();
    }

    std::optional<Stored> m_value;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};

template <typename T> QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::optional<Millis> limit) {
    if (!limit)
        co_return co_await std::move(task);
    auto completion = std::make_shared<Completion<T>>();
    // The lambda captures nothing and takes its inputs as parameters, which live in the coroutine
    // frame and outlast the temporary lambda. The returned task is dropped on purpose: a QCoro
    // coroutine goes on running without it.
    [](QCoro::Task<T> inner, std::shared_ptr<Completion<T>> target) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
                target->complete();
            } else {
                target->complete(co_await std::move(inner));
            }
        } catch (...) {
            target->fail(std::current_exception());
        }
    }(std::move(task), completion);
    const Millis duration = *limit;
    // The timer stays in this frame while the wait lasts, and its callback shares ownership of the
    // completion.
    Timer timer = Scheduler::current().schedule(
        duration, [completion, duration] { completion->fail(std::make_exception_ptr(TimeoutError(duration))); });
    co_return co_await completion->wait();
}

} // namespace zelno
