#pragma once

// Time for the whole program goes through the current Scheduler, so tests can swap in VirtualScheduler and move
// time forward by hand instead of sleeping. Everything here runs on the UI thread.
//
//   auto timer = Scheduler::current().schedule(200ms, [this] { flush(); });   // cancelled when `timer` dies
//   co_await sleepFor(1s);                                                     // coroutine pause
//
//   VirtualScheduler time;                      // in a test: installs itself as current for its lifetime
//   time.advance(9s);                           // runs every timer due in the next 9 s, in order

#include <QDateTime>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

namespace zelno {

using Millis = std::chrono::milliseconds;
using SteadyTime = std::chrono::steady_clock::time_point;

class Timer;

class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Monotonic time for intervals and guards.
    virtual SteadyTime steadyNow() const = 0;
    // Wall-clock local time for what users see and what is stored.
    virtual QDateTime wallNow() const = 0;
    // Runs `action` once after `delay` unless the returned Timer is cancelled or destroyed first.
    [[nodiscard]] virtual Timer schedule(Millis delay, std::function<void()> action) = 0;
    // Runs `action` on a later turn of the event loop; cannot be cancelled.
    virtual void defer(std::function<void()> action) = 0;

    static Scheduler& current();
    // Installs `scheduler` as current; nullptr restores the real one.
    static void setCurrent(Scheduler* scheduler);
};

// Handle of one scheduled action. Destroying it cancels the action.
class Timer {
public:
    Timer() = default;
    explicit Timer(std::function<void()> cancel)
        : m_cancel(std::move(cancel)) {}
    Timer(Timer&& other) noexcept
        : m_cancel(std::exchange(other.m_cancel, {})) {}
    Timer& operator=(Timer&& other) noexcept {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { cancel(); }

    void cancel() {
        if (auto cancelAction = std::exchange(m_cancel, {}))
            cancelAction();
    }
    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

// Qt event loop and the system clocks.
class RealScheduler final : public Scheduler {
public:
    SteadyTime steadyNow() const override;
    QDateTime wallNow() const override;
    Timer schedule(Millis delay, std::function<void()> action) override;
    void defer(std::function<void()> action) override;
};

// Virtual time for tests. Installs itself as the current scheduler while it lives.
class VirtualScheduler final : public Scheduler {
public:
    explicit VirtualScheduler(QDateTime wallStart = QDateTime(QDate(2026, 12, 13), QTime(15, 44)));
    ~VirtualScheduler() override;

    SteadyTime steadyNow() const override { return m_now; }
    QDateTime wallNow() const override;
    Timer schedule(Millis delay, std::function<void()> action) override;
    void defer(std::function<void()> action) override;

    // Moves time forward by `duration`, running every action that falls due, in order of due time.
    void advance(Millis duration);
    // Runs what is due now, including actions deferred or scheduled with no delay while running.
    void runDue() { advance(Millis(0)); }
    std::size_t pendingCount() const;

private:
    struct Entry {
        SteadyTime due;
        std::uint64_t sequence;
        std::shared_ptr<std::function<void()>> action;
        bool operator>(const Entry& other) const {
            return due != other.due ? due > other.due : sequence > other.sequence;
        }
    };
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> m_queue;
    SteadyTime m_now;
    SteadyTime m_start;
    QDateTime m_wallStart;
    std::uint64_t m_sequence = 0;
};

// Awaitable pause on the current scheduler.
class SleepAwaiter {
public:
    explicit SleepAwaiter(Millis delay)
        : m_delay(delay) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        m_timer = Scheduler::current().schedule(m_delay, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}

private:
    Millis m_delay;
    Timer m_timer;
};

inline SleepAwaiter sleepFor(Millis delay) {
    return SleepAwaiter(delay);
}

// Runs `action` on the UI thread and releases it there; safe to call from any thread (gRPC and database callbacks).
void postToUiThread(std::function<void()> action);

} // namespace zelno
