#pragma once

#include "core/logger/logger.h"
#include "state/completion.h"
#include "state/scheduler.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// Runs a task over and over, one run at a time: the next run starts `interval` after the start of the previous one
// (`taskTimeout` after it when that run failed or overran), checked by sleeping half that time, never less than
// `minSleep` nor more than `maxSleep`. A run that fails or has not ended after `taskTimeout` is logged as failed and
// left to finish; the schedule goes on. Time runs on the current Scheduler.
//
//   auto schedule = std::make_shared<PeriodicSchedule>(settings, [this] { return updateProfiles(); });
//   schedule->start();                      // the first run starts at once
//   bool ran = co_await schedule->runNow(); // false while a run is under way
//   co_await schedule->stop();              // after the run under way, if any
class PeriodicSchedule final : public std::enable_shared_from_this<PeriodicSchedule> {
public:
    struct Settings {
        QString name;
        Millis interval;
        Millis taskTimeout;
        Millis minSleep;
        Millis maxSleep;
    };
    using Task = std::function<QCoro::Task<>()>;

    PeriodicSchedule(Settings settings, Task task);

    void start();
    // Runs the task now, unless a run is under way; true when it ran. It counts as the last run for the loop.
    QCoro::Task<bool> runNow();
    // Ends the loop, waking it from a sleep; completes once the run under way, if any, has ended.
    QCoro::Task<> stop();
    bool isRunning() const { return static_cast<bool>(m_running); }

private:
    QCoro::Task<> loop();
    // True when the run ended normally within the time-out.
    QCoro::Task<bool> runOnce();
    QCoro::Task<> sleep(Millis duration);
    // When the next run is due: `now` before the first one.
    SteadyTime nextDue(SteadyTime now) const;

    Settings m_settings;
    Task m_task;
    std::optional<SteadyTime> m_lastStart;
    bool m_lastSucceeded = true;
    bool m_stopped = false;
    // Set while a run is under way; completes when it ends.
    std::shared_ptr<Completion<void>> m_running;
    std::shared_ptr<Completion<void>> m_wake;
    Timer m_sleepTimer;
    std::shared_ptr<Completion<void>> m_loopEnded;
    const Logger m_logger = Logger::forType<PeriodicSchedule>();
};

} // namespace zelno
