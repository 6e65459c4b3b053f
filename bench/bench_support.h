#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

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

// The calling thread's processor time so far.
inline qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The longest time between two ticks of a 5 ms timer on the UI thread, beyond the 5 ms themselves; and the most
// processor time the UI thread spent between two ticks, which a loaded machine's waits for a processor leave out.
class StallWatchdog final {
public:
    StallWatchdog() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_clock.restart() - 5;
            m_longest = std::max(m_longest, gap);
            const qint64 cpu = threadCpuNs();
            m_longestBusyNs = std::max(m_longestBusyNs, cpu - m_lastCpuNs);
            m_lastCpuNs = cpu;
        });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_clock.start();
        m_timer.start(5);
    }
    qint64 longestMs() const { return m_longest; }
    double longestBusyMs() const { return double(m_longestBusyNs) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    qint64 m_lastCpuNs = threadCpuNs();
    qint64 m_longestBusyNs = 0;
};

// The share of wall time the calling (UI) thread spends on the processor, from its own processor clock.
class BusyMeter final {
public:
    BusyMeter()
        : m_startCpuNs(threadCpuNs()) {
        m_wall.start();
    }
    double busyShare() const {
        return double(threadCpuNs() - m_startCpuNs) / double(std::max<qint64>(1, m_wall.nsecsElapsed()));
    }

private:
    QElapsedTimer m_wall;
    qint64 m_startCpuNs;
};

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
inline double statusMiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return 0;
}

// Peak resident memory of the process since the last reset, in MiB.
inline void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

inline double peakMemoryMiB() {
    return statusMiB("VmHWM");
}

inline double residentMiB() {
    return statusMiB("VmRSS");
}

// The median of a few figures.
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs the benchmarks the command line names, once the application is made, and leaves without tearing down, as the
// app does, since gRPC or database threads may still be winding down.
[[noreturn]] inline void runSpecifiedBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    std::_Exit(0);
}

// The main of a benchmark binary: the benchmarks run with an event loop at hand. `App` is QApplication for widgets.
template <typename App = QCoreApplication> [[noreturn]] void runBenchmarks(int argc, char** argv) {
    App app(argc, argv);
    runSpecifiedBenchmarks(argc, argv);
}

} // namespace zelno::bench
