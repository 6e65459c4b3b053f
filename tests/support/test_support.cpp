/*
 * Lets a test wait for work that finishes on the Qt event loop, in real time or on a virtual
 * clock. waitUntil polls a condition while it pumps events, and the void runTask leans on the
 * template overload, which waits through it. The other helpers alternate pumping events with
 * advancing the scheduler, so coroutines woken by either side get to run.
 */
#include "test_support.h"

#include <QThread>

namespace zelno::test {

bool waitUntil(const std::function<bool()>& done, Millis limit) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents called outside a running event loop leaves deleteLater requests pending,
        // so a wait for an object to vanish needs them sent here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!done())
            QThread::msleep(1);
    }
    return true;
}

void runTask(QCoro::Task<void> task, Millis limit) {
    // std::optional cannot hold void, so the task is wrapped in one that returns true, which picks
    // the template overload.
    runTask(
        [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
            co_await std::move(inner);
            co_return true;
        }(std::move(task)),
        limit);
}

void advanceWithEvents(VirtualScheduler& scheduler, Millis duration, Millis step) {
    for (Millis passed(0); passed < duration; passed += step) {
        QCoreApplication::processEvents();
        // The last step is cut to what is left: 25 ms in steps of 10 advances 10, 10 and 5.
        scheduler.advance(std::min(step, duration - passed));
    }
    QCoreApplication::processEvents();
    scheduler.runDue();
}

void runOutTheClock(VirtualScheduler& scheduler) {
    using namespace std::chrono_literals;
    for (Millis passed(0); scheduler.pendingCount() > 0 && passed < 24h; passed += 1min) {
        scheduler.advance(1min);
        QCoreApplication::processEvents();
    }
}

Millis runTaskAdvancing(VirtualScheduler& scheduler, QCoro::Task<void> task, Millis step) {
    auto finished = std::make_shared<bool>(false);
    // The task and the flag are parameters, not captures: the coroutine frame keeps them after the
    // temporary lambda is gone.
    [](QCoro::Task<void> inner, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await std::move(inner);
        *done = true;
    }(std::move(task), finished);
    const SteadyTime start = scheduler.steadyNow();
    QElapsedTimer real;
    real.start();
    while (!*finished) {
        if (real.elapsed() > 20000)
            throw std::runtime_error("task did not finish in time");
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        scheduler.advance(step);
    }
    return std::chrono::duration_cast<Millis>(scheduler.steadyNow() - start);
}

} // namespace zelno::test
