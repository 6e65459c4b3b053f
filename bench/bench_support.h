#pragma once

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno::bench {

// Runs the event loop until the task is done; results are posted events, so the loop sleeps in between.
template <typename T> T await(QCoro::Task<T> task) {
    std::optional<T> result;
    [](QCoro::Task<T> inner, std::optional<T>& out) -> QCoro::Task<> {
        out.emplace(co_await std::move(inner));
    }(std::move(task), result);
    while (!result)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::move(*result);
}

inline void await(QCoro::Task<> task) {
    await([](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task)));
}

// The main of a benchmark binary: the benchmarks run with an event loop at hand, and the process leaves without
// tearing down, as the app does, since gRPC or database threads may still be winding down.
[[noreturn]] inline void runBenchmarks(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace zelno::bench
