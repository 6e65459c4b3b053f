#pragma once

// What the benchmarks of shown widgets share: the themed application they run in, the loop that watches a step for
// stalls, and the summing of page rounds into counters. bench_support.h stays free of widgets.

#include "bench_support.h"
#include "core/logger/log_root.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <functional>

namespace zelno::bench {

// The longest stall of the UI thread during a step, and the most processor time it spent between two watchdog ticks
// (a stall beyond it was a wait for a processor).
struct StepStall {
    qint64 longestMs = 0;
    double longestBusyMs = 0;
};

// Runs `step` on a later turn of the event loop and watches the UI thread until `settleMs` have passed.
inline StepStall stallAndBusyOf(const std::function<void()>& step, int settleMs) {
    StallWatchdog watchdog;
    QTimer::singleShot(0, step);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < settleMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return {watchdog.longestMs(), watchdog.longestBusyMs()};
}

// Runs `step` on a later turn of the event loop and returns the longest stall until `settleMs` have passed.
inline qint64 stallOf(const std::function<void()>& step, int settleMs) {
    return stallAndBusyOf(step, settleMs).longestMs;
}

// One round of a page benchmark: the longest stall while the page opened, the longest while it was worked, the most
// processor time the UI thread spent between two watchdog ticks in each (a stall beyond it was a wait for a processor),
// and the time each step of the work held the UI thread.
struct PageRound {
    qint64 openStallMs = 0;
    qint64 workStallMs = 0;
    double openBusyMs = 0;
    double workBusyMs = 0;
    std::vector<double> stepMs;
};

// The counter names of a page benchmark.
struct PageCounters {
    const char* openStall;
    const char* workStall;
    const char* openBusy;
    const char* workBusy;
    const char* medianStep;
    const char* longestStep;
};

// Runs a round per iteration; reports the longest stalls over all rounds and the median and longest step.
inline void reportPageRounds(benchmark::State& state, const std::function<PageRound()>& runRound,
                             const PageCounters& counters) {
    qint64 openStall = 0;
    qint64 workStall = 0;
    double openBusy = 0;
    double workBusy = 0;
    std::vector<double> steps;
    for (auto _ : state) {
        const PageRound round = runRound();
        openStall = std::max(openStall, round.openStallMs);
        workStall = std::max(workStall, round.workStallMs);
        openBusy = std::max(openBusy, round.openBusyMs);
        workBusy = std::max(workBusy, round.workBusyMs);
        steps.insert(steps.end(), round.stepMs.begin(), round.stepMs.end());
    }
    state.counters[counters.openStall] = double(openStall);
    state.counters[counters.workStall] = double(workStall);
    state.counters[counters.openBusy] = openBusy;
    state.counters[counters.workBusy] = workBusy;
    state.counters[counters.medianStep] = median(steps);
    state.counters[counters.longestStep] = *std::ranges::max_element(steps);
}

// The main of a page benchmark: the app's dark theme and fonts, no log output.
[[noreturn]] inline void runThemedBenchmarks(int argc, char** argv) {
    QApplication app(argc, argv);
    LogRoot::install(nullptr, LoggerLevel::Off);
    AppTheme::registerFontFamilies();
    AppTheme::apply(app, AppTheme(AppThemeMode::dark, QStringLiteral("Emoji")).active(false));
    runSpecifiedBenchmarks(argc, argv);
}

} // namespace zelno::bench
