// The log viewer page fed 1,000 core messages a second for 30 s by a core server in a process of its own. Prints
// per round and as the median of three: the UI thread's busy share, its longest stall, and the resident memory of
// this process after 5 s, at its highest and at the end (bounded by the core's 300-entry buffer, it should stay
// flat once the buffer is full).

#include "bench_support.h"
#include "core_process.h"
#include "features/log/model/log_list_model.h"
#include "features/log/view/logs_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <grpcpp/client_context.h>

namespace {

using namespace zelno;
using namespace std::chrono_literals;
using bench::Client;
using bench::CoreProcess;
using bench::spinFor;

constexpr int kRounds = 3;
constexpr std::uint32_t kMessagesPerSecond = 1000;
constexpr auto kFeed = 30s;
constexpr auto kWarmUp = 5s;

void setLogRate(const CoreProcess& core, std::uint32_t perSecond) {
    qstandin::LogRate rate;
    rate.set_per_second(perSecond);
    // At the level the client listens to by default, so every message reaches the viewer.
    rate.set_level(qcore::WARNING);
    grpc::ClientContext context;
    qcommon::Empty empty;
    core.control()->SetLogRate(&context, rate, &empty);
}

struct Round {
    double busyShare = 0;
    double longestStallMs = 0;
    double residentAfterWarmUpMiB = 0;
    double residentHighestMiB = 0;
    double residentEndMiB = 0;
    int rows = 0;
};

Round runRound(const CoreProcess& core) {
    QTemporaryDir home;
    Client client(core.port(), home.path(), {});
    LogsPage page(*client.container, false);
    page.resize(1280, 900);
    page.show();
    spinFor(500ms);

    Round result;
    setLogRate(core, kMessagesPerSecond);
    QElapsedTimer clock;
    clock.start();
    spinFor(kWarmUp);
    result.residentAfterWarmUpMiB = bench::residentMiB();
    {
        bench::StallWatchdog watchdog;
        bench::BusyMeter busy;
        while (clock.elapsed() < std::chrono::milliseconds(kFeed).count()) {
            spinFor(1s);
            result.residentHighestMiB = std::max(result.residentHighestMiB, bench::residentMiB());
        }
        result.busyShare = busy.busyShare();
        result.longestStallMs = double(watchdog.longestMs());
    }
    result.residentEndMiB = bench::residentMiB();
    result.rows = page.model()->rowCount();
    setLogRate(core, 0);
    spinFor(500ms);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    bench::defaultToOffscreen();
    QApplication app(argc, argv);
    bench::preparePages(app);

    std::optional<CoreProcess> core(std::in_place);
    std::vector<double> busy, stall, growth;
    for (int round = 0; round < kRounds; ++round) {
        const Round r = runRound(*core);
        std::printf("round %d: UI busy %.1f %%, longest stall %.0f ms, resident %.1f MiB after %lld s, highest %.1f, "
                    "end %.1f, %d rows shown\n",
                    round, r.busyShare * 100, r.longestStallMs, r.residentAfterWarmUpMiB,
                    static_cast<long long>(kWarmUp.count()), r.residentHighestMiB, r.residentEndMiB, r.rows);
        std::fflush(stdout);
        busy.push_back(r.busyShare * 100);
        stall.push_back(r.longestStallMs);
        growth.push_back(r.residentHighestMiB - r.residentAfterWarmUpMiB);
    }
    std::printf("median of %d at %u messages/s for %lld s: UI busy %.1f %%, longest stall %.0f ms (worst %.0f ms), "
                "resident growth after the first %lld s %.1f MiB\n",
                kRounds, kMessagesPerSecond, static_cast<long long>(kFeed.count()), bench::median(busy),
                bench::median(stall), *std::max_element(stall.begin(), stall.end()),
                static_cast<long long>(kWarmUp.count()), bench::median(growth));
    std::fflush(stdout);
    // Without tearing down, as the app leaves; the core process is ended first.
    core.reset();
    std::_Exit(0);
}
