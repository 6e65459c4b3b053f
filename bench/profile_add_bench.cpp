// Adding a subscription end to end: download from 127.0.0.1, line expansion, header parsing, the core server's
// check over gRPC and the database insert. Reports the wall time and the longest stall of the UI thread, seen by a
// 5 ms watchdog timer; and the peak memory of the process and the longest stall for hostile input: oversized
// subscriptions, lines that each link a 15 MB body, a body without end, and an oversized preference file.

#include "bench_app.h"
#include "bench_support.h"
#include "core/app_info/app_info.h"
#include "core/app_info/environment.h"
#include "core/directories/app_directories.h"
#include "core/logger/log_root.h"
#include "core/preferences/shared_preferences.h"
#include "core_server.h"
#include "fakes/fake_secret_store.h"
#include "features/profile/data/profile_data_providers.h"
#include "platform/secret_store.h"
#include "quorvelcore/core_interface_desktop.h"
#include "quorvelcore/quorvel_core_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

using namespace zelno;
using namespace std::chrono_literals;

using bench::await;
using bench::peakMemoryMiB;
using bench::resetPeakMemory;
using bench::StallWatchdog;

// The subscription server, a process of its own (subscription_server beside this binary).
class SubscriptionServer final {
public:
    SubscriptionServer(const char* kind, qint64 count) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/subscription_server"),
                        {QString::fromLatin1(kind), QString::number(count)});
        m_process.waitForReadyRead(60000);
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~SubscriptionServer() {
        m_process.closeWriteChannel();
        m_process.waitForFinished(5000);
    }
    bool isReady() const { return m_port > 0; }
    QString url(const QString& rest) const {
        return QStringLiteral("http://127.0.0.1:") + QString::number(m_port) + rest;
    }

private:
    QProcess m_process;
    int m_port = 0;
};

// The app's profile providers over a fresh data folder and an in-process core server.
class App final {
public:
    App() {
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        LogRoot::install(nullptr, LoggerLevel::Off);
        m_core = std::move(*corelib::CoreServer::start("127.0.0.1:0", corelib::EngineKind::Simulated));
        const int port = QString::fromStdString(m_core->address()).section(u':', -1).toInt();
        m_container = bench::startedAppContainer(port);
        repository = await(m_container->future(profileRepositoryProvider));
    }

    // Removes every stored profile.
    void clear() {
        const auto all = await(firstOf(repository->watchAll()));
        for (const auto& profile : all.value())
            await(repository->deleteById(profile.id(), profile.active()));
    }

    std::shared_ptr<ProfileRepository> repository;

private:
    QTemporaryDir m_home;
    std::unique_ptr<corelib::CoreServer> m_core;
    std::unique_ptr<ProviderContainer> m_container;
};

void BM_AddSubscriptionOf5000Links(benchmark::State& state) {
    App app;
    SubscriptionServer server("links", 5000);
    if (!server.isReady()) {
        state.SkipWithError("the subscription server did not start");
        return;
    }
    qint64 longestStall = 0;
    for (auto _ : state) {
        StallWatchdog watchdog;
        const auto added = await(app.repository->upsertRemote(server.url(QStringLiteral("/sub"))));
        longestStall = std::max(longestStall, watchdog.longestMs());
        if (!added) {
            state.SkipWithError(textOf(added.error()).toStdString().c_str());
            return;
        }
        state.PauseTiming();
        app.clear();
        state.ResumeTiming();
    }
    state.counters["longest_ui_stall_ms"] = double(longestStall);
}
BENCHMARK(BM_AddSubscriptionOf5000Links)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The peak is the process's own, so each oversized add runs in a fresh process of this binary: what earlier
// benchmarks left on the heap would count otherwise.
constexpr char kPeakMemoryFlag[] = "--peak-memory-of";

QCoro::Task<bool> opensPreferences(QString path) {
    try {
        co_await SharedPreferences::open(std::move(path), nullptr);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// In that process: opening a preference file of `count` bytes, then what measureOversizedAdd prints.
int measurePreferenceFile(qint64 count) {
    QTemporaryDir home;
    const QString path = SharedPreferences::filePathIn(home.path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"locale":")" + QByteArray(qsizetype(count), 'a') + R"("})");
    file.close();
    resetPeakMemory();
    StallWatchdog watchdog;
    const bool opened = await(opensPreferences(path));
    std::printf("%f %d %lld %f\n", peakMemoryMiB(), opened ? 1 : 0, static_cast<long long>(watchdog.longestMs()),
                watchdog.longestBusyMs());
    return 0;
}

// In that process: one add, then "<peak MiB> <1 when stored, else 0> <longest UI stall ms> <most UI processor ms
// between two watchdog ticks>" on the standard output.
int measureOversizedAdd(const QString& kind, qint64 count) {
    if (kind == u"preferences")
        return measurePreferenceFile(count);
    App app;
    SubscriptionServer server(kind.toLatin1().constData(), count);
    if (!server.isReady())
        return 1;
    resetPeakMemory();
    StallWatchdog watchdog;
    const auto added = await(app.repository->upsertRemote(server.url(QStringLiteral("/big"))));
    std::printf("%f %d %lld %f\n", peakMemoryMiB(), added ? 1 : 0, static_cast<long long>(watchdog.longestMs()),
                watchdog.longestBusyMs());
    return 0;
}

// Oversized subscriptions are refused or handled within the memory budget; the counters are the process's peak, the
// UI thread's longest stall and the most processor time it spent in one stall (the rest of a stall is waiting).
void addOversized(benchmark::State& state, const char* kind, qint64 count) {
    double peak = 0;
    double stall = 0;
    double busy = 0;
    bool stored = false;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kPeakMemoryFlag), QString::fromLatin1(kind), QString::number(count)});
        child.waitForFinished(300000);
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || fields.size() != 4) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        peak = std::max(peak, fields[0].toDouble());
        stored = fields[1] == "1";
        stall = std::max(stall, fields[2].toDouble());
        busy = std::max(busy, fields[3].toDouble());
    }
    state.counters["peak_rss_mib"] = peak;
    state.counters["longest_ui_stall_ms"] = stall;
    state.counters["longest_ui_busy_ms"] = busy;
    state.counters["stored"] = stored ? 1 : 0;
}

void BM_Add50MegabyteBody(benchmark::State& state) {
    addOversized(state, "bytes", 50 * 1024 * 1024);
}
BENCHMARK(BM_Add50MegabyteBody)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Add100000LineBody(benchmark::State& state) {
    addOversized(state, "links", 100000);
}
BENCHMARK(BM_Add100000LineBody)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Add20LinesLinking15MegabyteBodies(benchmark::State& state) {
    addOversized(state, "fanout", 20);
}
BENCHMARK(BM_Add20LinesLinking15MegabyteBodies)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Add100LinesLinking15MegabyteBodies(benchmark::State& state) {
    addOversized(state, "fanout", 100);
}
BENCHMARK(BM_Add100LinesLinking15MegabyteBodies)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_AddEndlessChunkedBody(benchmark::State& state) {
    addOversized(state, "endless", 0);
}
BENCHMARK(BM_AddEndlessChunkedBody)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Open50MegabytePreferenceFile(benchmark::State& state) {
    addOversized(state, "preferences", 50 * 1024 * 1024);
}
BENCHMARK(BM_Open50MegabytePreferenceFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kPeakMemoryFlag) == 0) {
        QCoreApplication app(argc, argv);
        const int status = measureOversizedAdd(QString::fromLatin1(argv[2]), QByteArray(argv[3]).toLongLong());
        std::fflush(stdout);
        std::_Exit(status);
    }
    zelno::bench::runBenchmarks(argc, argv);
}
