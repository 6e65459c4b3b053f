// The proxies page over a group of 5,000 outbounds (the most a profile may hold), from a core server in a process of
// its own, in three phases: the first paint of the page (the listing over gRPC, sorting, the model and the painted
// grid), a re-sort, and a delay test whose 5,000 results arrive over 10 s. For each phase it prints the median of five
// rounds of its duration, the UI thread's longest stall and how much the resident memory of this process grew; for the
// last also the UI thread's busy share.

#include "bench_support.h"
#include "core_process.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/proxy/model/proxies_list_model.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/proxy/notifier/proxies_sort_notifier.h"
#include "features/proxy/view/proxies_overview_page.h"
#include "features/proxy/view/proxy_grid_view.h"
#include "quorvelcore/quorvel_core_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <grpcpp/client_context.h>

namespace {

using namespace zelno;
using namespace std::chrono_literals;
using bench::await;
using bench::Client;
using bench::CoreProcess;
using bench::spinFor;
using bench::spinUntil;

constexpr int kOutbounds = 5'000;
constexpr int kDefaultRounds = 5;
constexpr auto kResultSpread = 10s;

std::string tagOf(int i) {
    static const char* const places[] = {"🇩🇪 Germany, Frankfurt", "🇳🇱 Netherlands, Amsterdam", "🇫🇮 Finland, Helsinki",
                                         "🇺🇸 United States, New York", "🇯🇵 Japan, Tokyo"};
    return std::string(places[i % 5]) + " #" + std::to_string(10000 + i) + " | VLESS Reality";
}

// A subscription of the usual shape: a flag, a country, a city, a number and the protocol in every name.
QByteArray largeProfile() {
    std::string config = R"({"outbounds":[)";
    for (int i = 0; i < kOutbounds; ++i) {
        const std::string number = std::to_string(10000 + i);
        config += (i ? "," : "") + std::string(R"({"type":"vless","tag":")") + tagOf(i) + R"(","server":"node-)" +
                  number + R"(.example-provider.net","server_port":443})";
    }
    return QByteArray::fromStdString(config + "]}");
}

// One phase of a round: how long it took, the UI thread's longest stall meanwhile, and how much the resident memory
// of this process grew from its start to its end and at its highest.
struct Phase {
    double ms = 0;
    double longestStallMs = 0;
    double residentGrowthMiB = 0;
    double peakGrowthMiB = 0;
};

// Watches the UI thread and the memory from its making to finish().
class PhaseMeter final {
public:
    PhaseMeter()
        : m_residentBefore(bench::residentMiB()) {
        bench::resetPeakMemory();
        m_peakBefore = bench::peakMemoryMiB();
        m_clock.start();
    }
    Phase finish() const {
        return Phase{double(m_clock.elapsed()), double(m_watchdog.longestMs()), bench::residentMiB() - m_residentBefore,
                     bench::peakMemoryMiB() - m_peakBefore};
    }

private:
    double m_residentBefore;
    double m_peakBefore = 0;
    QElapsedTimer m_clock;
    bench::StallWatchdog m_watchdog;
};

struct Round {
    Phase firstPaint;
    Phase resort;
    Phase results;
    double resultsBusyShare = 0;
};

// Counts the paints of the grid that show rows.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(ProxiesOverviewPage& page)
        : m_page(page) {
        page.grid()->viewport()->installEventFilter(this);
    }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_page.model()->rowCount() > 0)
            ++m_paints;
        return false;
    }

private:
    ProxiesOverviewPage& m_page;
    int m_paints = 0;
};

void setDelayPlan(const CoreProcess& core, int round) {
    qstandin::DelayPlan plan;
    for (int i = 0; i < kOutbounds; ++i)
        (*plan.mutable_delays())[tagOf(i)] = (i * 137 + round * 331) % 1900 + 40;
    plan.set_spread_ms(std::chrono::duration_cast<std::chrono::milliseconds>(kResultSpread).count());
    grpc::ClientContext context;
    qcommon::Empty empty;
    core.control()->SetDelayPlan(&context, plan, &empty);
}

Round runRound(const CoreProcess& core, int round) {
    QTemporaryDir home;
    Client client(core.port(), home.path(), {serviceRunningProvider.overrideWithValue(true)});
    ProviderContainer& container = *client.container;
    await(container.notifier(proxiesSortNotifierProvider).update(ProxiesSort::delay));
    setDelayPlan(core, round);
    spinFor(500ms);
    Round result;

    std::optional<PhaseMeter> meter(std::in_place);
    ProxiesOverviewPage page(container, false);
    PaintCounter painted(page);
    page.resize(1280, 900);
    page.show();
    if (!spinUntil([&] { return page.model()->rowCount() == kOutbounds && painted.paints() > 0; }, 60s))
        std::fprintf(stderr, "round %d: the group never showed\n", round);
    result.firstPaint = meter->finish();
    spinFor(500ms);

    const int before = painted.paints();
    bool reordered = false;
    const auto connection =
        QObject::connect(page.model(), &QAbstractItemModel::layoutChanged, [&] { reordered = true; });
    meter.emplace();
    await(container.notifier(proxiesSortNotifierProvider).update(ProxiesSort::name));
    spinUntil([&] { return reordered && painted.paints() > before; }, 30s);
    result.resort = meter->finish();
    QObject::disconnect(connection);

    spinFor(500ms);
    meter.emplace();
    bench::BusyMeter busy;
    bool tested = false;
    [](ProxiesOverviewNotifier& notifier, bool& done) -> QCoro::Task<> {
        co_await notifier.urlTest();
        done = true;
    }(container.notifier(proxiesOverviewNotifierProvider), tested);
    if (!spinUntil([&] { return tested; }, 60s))
        std::fprintf(stderr, "round %d: the delay test did not end\n", round);
    // The last results pass the client's own pacing.
    spinFor(1s);
    result.results = meter->finish();
    result.resultsBusyShare = busy.busyShare();
    return result;
}

void printPhase(const char* name, const std::vector<Phase>& phases) {
    std::vector<double> ms, stall, growth, peak;
    for (const Phase& phase : phases) {
        ms.push_back(phase.ms);
        stall.push_back(phase.longestStallMs);
        growth.push_back(phase.residentGrowthMiB);
        peak.push_back(phase.peakGrowthMiB);
    }
    std::printf("  %-14s %6.0f ms, longest UI stall %4.0f ms (worst %4.0f ms), resident growth %5.1f MiB (worst %5.1f, "
                "peak %5.1f)\n",
                name, bench::median(ms), bench::median(stall), *std::max_element(stall.begin(), stall.end()),
                bench::median(growth), *std::max_element(growth.begin(), growth.end()), bench::median(peak));
}

} // namespace

int main(int argc, char** argv) {
    bench::defaultToOffscreen();
    QApplication app(argc, argv);
    bench::preparePages(app);

    std::optional<CoreProcess> core(std::in_place);
    {
        QTemporaryDir home;
        Client starter(core->port(), home.path(), {serviceRunningProvider.overrideWithValue(true)});
        QFile profile(home.filePath(QStringLiteral("large.json")));
        profile.open(QIODevice::WriteOnly);
        profile.write(largeProfile());
        profile.close();
        if (!await(starter.container->read(quorvelCoreServiceProvider)->start(profile.fileName(), "large", false))) {
            std::fprintf(stderr, "the core did not start\n");
            core.reset();
            std::_Exit(1);
        }
    }

    // A first argument runs that many rounds instead.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    std::vector<Phase> firstPaint, resort, results;
    std::vector<double> busy;
    for (int round = 0; round < rounds; ++round) {
        const Round r = runRound(*core, round);
        std::printf("round %d: first paint %.0f ms (stall %.0f ms, +%.1f MiB), re-sort %.0f ms (stall %.0f ms, +%.1f "
                    "MiB), results (stall %.0f ms, +%.1f MiB, peak +%.1f MiB, busy %.1f %%)\n",
                    round, r.firstPaint.ms, r.firstPaint.longestStallMs, r.firstPaint.residentGrowthMiB, r.resort.ms,
                    r.resort.longestStallMs, r.resort.residentGrowthMiB, r.results.longestStallMs,
                    r.results.residentGrowthMiB, r.results.peakGrowthMiB, r.resultsBusyShare * 100);
        std::fflush(stdout);
        firstPaint.push_back(r.firstPaint);
        resort.push_back(r.resort);
        results.push_back(r.results);
        busy.push_back(r.resultsBusyShare * 100);
    }
    std::printf("median of %d rounds, %d outbounds:\n", rounds, kOutbounds);
    printPhase("first paint", firstPaint);
    printPhase("re-sort", resort);
    printPhase("delay results", results);
    std::printf("  (%d results over %lld s; UI busy meanwhile %.1f %%)\n", kOutbounds,
                static_cast<long long>(kResultSpread.count()), bench::median(busy));
    std::fflush(stdout);
    // Without tearing down, as the app leaves; the core process is ended first.
    core.reset();
    std::_Exit(0);
}
