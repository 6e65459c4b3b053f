#pragma once

#include "core/logger/logger.h"
#include "state/async_value.h"
#include "state/completion.h"
#include "state/scheduler.h"
#include "state/text_form.h"

#include <coroutine>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace zelno {

// Runs one named start-up step, timed and logged on the "bootstrap" logger:
//   I "initializing [<name>]", then D "[<name>] initialized in <ms>ms", or E "[<name>] error initializing" with the
//   error. A time limit fails the step with TimeoutError; the step's work itself goes on. The caller goes on with the
//   next step on a later turn of the event loop, never from inside the notification that completed this step.
class StepRunner final {
public:
    // Called once. It is dropped when the step ends, while work it started may go on: a coroutine lambda must not
    // use its captures, so operations hand their values to a coroutine function instead.
    template <typename T> using Operation = std::function<QCoro::Task<T>()>;
    // One that yields its failure as the value's error instead of throwing it (ProviderContainer::settled), for a
    // step that fails on ordinary starts: nothing is thrown then. It applies its own time limit.
    template <typename T> using SettledOperation = std::function<QCoro::Task<AsyncValue<T>>()>;

    StepRunner() = delete;

    // A required step: its value, or its own error.
    template <typename T>
    static QCoro::Task<T> init(QString name, Operation<T> operation, std::optional<Millis> limit = std::nullopt);

    // A tolerated step: its value, or none when it failed (already logged by init). A step without a value yields
    // whether it succeeded.
    template <typename T>
    static auto safeInit(QString name, Operation<T> operation, std::optional<Millis> limit = std::nullopt)
        -> QCoro::Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>>;
    // A tolerated step whose operation yields its failure: logged as init logs it, then none.
    template <typename T>
    static QCoro::Task<std::optional<T>> safeInitSettled(QString name, SettledOperation<T> operation);

private:
    class NextTurn {
    public:
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const {
            Scheduler::current().defer([handle] { handle.resume(); });
        }
        void await_resume() const noexcept {}
    };

    static void logStarting(const QString& name);
    static void logInitialized(const QString& name, SteadyTime started);
    static void logFailed(const QString& name, const std::exception_ptr& error);
};

template <typename T>
QCoro::Task<T> StepRunner::init(QString name, Operation<T> operation, std::optional<Millis> limit) {
    const SteadyTime started = Scheduler::current().steadyNow();
    logStarting(name);
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await withTimeout(operation(), limit);
            logInitialized(name, started);
            co_await NextTurn();
            co_return;
        } else {
            T value = co_await withTimeout(operation(), limit);
            logInitialized(name, started);
            co_await NextTurn();
            co_return value;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    logFailed(name, failure);
    co_await NextTurn();
    std::rethrow_exception(failure);
}

template <typename T>
auto StepRunner::safeInit(QString name, Operation<T> operation, std::optional<Millis> limit)
    -> QCoro::Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>> {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await init<void>(std::move(name), std::move(operation), limit);
            co_return true;
        } else {
            co_return co_await init<T>(std::move(name), std::move(operation), limit);
        }
    } catch (...) {
    }
    if constexpr (std::is_void_v<T>)
        co_return false;
    else
        co_return std::nullopt;
}

template <typename T>
QCoro::Task<std::optional<T>> StepRunner::safeInitSettled(QString name, SettledOperation<T> operation) {
    const SteadyTime started = Scheduler::current().steadyNow();
    logStarting(name);
    AsyncValue<T> outcome = co_await settle<T>(std::move(operation));
    if (outcome.isError()) {
        logFailed(name, outcome.error());
        co_await NextTurn();
        co_return std::nullopt;
    }
    logInitialized(name, started);
    co_await NextTurn();
    co_return std::move(outcome).requireValue();
}

} // namespace zelno
