/*
 * Repeats a task on the current Scheduler, one run at a time. The loop waits out a run under way,
 * sleeps in steps until the next one is due, then calls runOnce. A manual run goes through runOnce
 * too, so it also moves the next due time. m_running ties them together: it stays set while the
 * task itself lasts, even past the time-out, and loop, runNow and stop all look at it. The object
 * must be owned by a shared_ptr before any of these is called, since the coroutines keep it alive
 * through shared_from_this.
 */
#include "features/profile/notifier/periodic_schedule.h"

#include "state/text_form.h"

#include <algorithm>

namespace zelno {

PeriodicSchedule::PeriodicSchedule(Settings settings, Task task)
    : m_settings(std::move(settings))
    , m_task(std::move(task)) {}

void PeriodicSchedule::start() {
    // m_loopEnded is never cleared, so a second start does nothing, and neither does a start after
    // stop.
    if (m_loopEnded || m_stopped)
        return;
    m_loopEnded = std::make_shared<Completion<void>>();
    loop();
}

QCoro::Task<bool> PeriodicSchedule::runNow() {
    if (m_running || m_stopped)
        co_return false;
    const auto self = shared_from_this();
    co_await runOnce();
    co_return true;
}

QCoro::Task<> PeriodicSchedule::stop() {
    const auto self = shared_from_this();
    m_stopped = true;
    if (m_wake)
        m_wake->complete();
    if (m_loopEnded)
        co_await m_loopEnded->wait();
    // The loop gives up on a run at its time-out while the task may go on, so the run is awaited
    // separately.
    if (const auto running = m_running)
        co_await running->wait();
}

QCoro::Task<> PeriodicSchedule::loop() {
    const auto self = shared_from_this();
    while (!m_stopped) {
        // Either a manual run or one that overran. Afterwards everything is checked again, since
        // stop may have been called or the due time moved.
        if (const auto running = m_running) {
            co_await running->wait();
            continue;
        }
        const SteadyTime now = Scheduler::current().steadyNow();
        const SteadyTime due = nextDue(now);
        if (now < due) {
            const Millis period = m_lastSucceeded ? m_settings.interval : m_settings.taskTimeout;
            const Millis remaining = std::chrono::ceil<Millis>(due - now);
            // With an interval of 60 s and 50 s remaining, it sleeps 30 s, then 20 s. Rounding up
            // keeps a sleep from ending a fraction of a millisecond early. std::clamp needs
            // minSleep to be no greater than maxSleep.
            co_await sleep(std::clamp(std::min(period / 2, remaining), m_settings.minSleep, m_settings.maxSleep));
            continue;
        }
        co_await runOnce();
    }
    m_loopEnded->complete();
}

SteadyTime PeriodicSchedule::nextDue(SteadyTime now) const {
    // Read once: a clock read again would be later than `now`, and the first run would wait for the shortest sleep.
    if (!m_lastStart)
        return now;
    return *m_lastStart + (m_lastSucceeded ? m_settings.interval : m_settings.taskTimeout);
}

QCoro::Task<bool> PeriodicSchedule::runOnce() {
    m_lastStart = Scheduler::current().steadyNow();
    const auto done = std::make_shared<Completion<void>>();
    // Shared, because the task may still set it after runOnce has returned at the time-out.
    const auto failed = std::make_shared<bool>(false);
    m_running = done;
    // The task gets a coroutine of its own, so a time-out ends only the waiting. What it needs is
    // passed as parameters, which live in its frame; captures would die with the temporary lambda.
    [](std::shared_ptr<PeriodicSchedule> self, std::shared_ptr<Completion<void>> done,
       std::shared_ptr<bool> failed) -> QCoro::Task<> {
        try {
            co_await self->m_task();
        } catch (...) {
            *failed = true;
            self->m_logger.warning(QStringLiteral("[") + self->m_settings.name + QStringLiteral("] task failed"),
                                   describeError(std::current_exception()));
        }
        // Cleared before completing, so that whoever is woken finds no run under way.
        if (self->m_running == done)
            self->m_running.reset();
        done->complete();
    }(shared_from_this(), done, failed);
    // Named before awaiting: GCC 12 destroys a lambda made inside a co_await expression twice.
    const auto waitFor = [](std::shared_ptr<Completion<void>> run) -> QCoro::Task<> { co_await run->wait(); };
    QCoro::Task<> runEnded = waitFor(done);
    bool inTime = true;
    try {
        co_await withTimeout(std::move(runEnded), m_settings.taskTimeout);
    } catch (const TimeoutError&) {
        inTime = false;
    }
    if (!inTime)
        m_logger.warning(QStringLiteral("[") + m_settings.name + QStringLiteral("] task failed"),
                         QStringLiteral("timed out after ") + QString::number(m_settings.taskTimeout.count()) +
                             QStringLiteral("ms"));
    // An overrun counts as failed even if the task succeeds later. With a time-out of 30 s and a
    // task ending after 40 s, the next run is already due when it ends.
    m_lastSucceeded = inTime && !*failed;
    co_return m_lastSucceeded;
}

QCoro::Task<> PeriodicSchedule::sleep(Millis duration) {
    const auto wake = std::make_shared<Completion<void>>();
    m_wake = wake;
    m_sleepTimer = Scheduler::current().schedule(duration, [wake] { wake->complete(); });
    co_await wake->wait();
    // After a wake by stop the timer is still pending.
    m_sleepTimer.cancel();
}

} // namespace zelno
