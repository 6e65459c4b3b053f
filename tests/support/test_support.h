#pragma once

#include "state/scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno::test {

// Runs the Qt event loop until `done` holds or `limit` passes; true when it held.
bool waitUntil(const std::function<bool()>& done, Millis limit = Millis(5000));

// Runs a task to completion on the event loop and returns its value (rethrows its error).
template <typename T> T runTask(QCoro::Task<T> task, Millis limit = Millis(10000)) {
    // Shared so a task that outlives a failed wait still writes somewhere valid.
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
        bool finished = false;
    };
    auto outcome = std::make_shared<Outcome>();
    [](QCoro::Task<T> inner, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
        try {
            out->value.emplace(co_await std::move(inner));
        } catch (...) {
            out->error = std::current_exception();
        }
        out->finished = true;
    }(std::move(task), outcome);
    if (!waitUntil([&] { return outcome->finished; }, limit))
        throw std::runtime_error("task did not finish in time");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

void runTask(QCoro::Task<void> task, Millis limit = Millis(10000));

// Advances virtual time in small steps, letting Qt deliver queued events in between.
void advanceWithEvents(VirtualScheduler& scheduler, Millis duration, Millis step = Millis(10));

// Moves virtual time on (at most a day) until nothing waits on it: a coroutine still sleeping when a test ends would
// otherwise never end and leak, where real time would end it. Call once the container is gone.
void runOutTheClock(VirtualScheduler& scheduler);

// Runs `task` to its end while virtual time moves on in `step`s, letting real socket traffic settle before each
// step; returns the virtual time it took. Throws when it has not ended after 20 s of real time.
Millis runTaskAdvancing(VirtualScheduler& scheduler, QCoro::Task<void> task, Millis step = Millis(10));

} // namespace zelno::test
