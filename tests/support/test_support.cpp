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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!done())
            QThread::msleep(1);
    }
    return true;
}

void runTask(QCoro::Task<void> task, Millis limit) {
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
        scheduler.advance(std::min(step, duration - passed));
    }
    QCoreApplication::processEvents();
    scheduler.runDue();
}

} // namespace zelno::test
