// The proxies page over a group of 20,000 outbounds, from a stand-in core in a process of its own: the first paint
// of the page (the listing over gRPC, sorting, the model and the painted grid), a re-sort, and a delay test whose
// 20,000 results arrive over 10 s. Prints the median of five rounds: first paint and re-sort in milliseconds, the
// longest UI-thread stall and the UI thread's busy share while the results arrive, and how much the resident memory
// of this process grows meanwhile.

#include "bench_support.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/proxy/model/proxies_list_model.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/proxy/notifier/proxies_sort_notifier.h"
#include "features/proxy/view/proxies_overview_page.h"
#include "features/proxy/view/proxy_grid_view.h"
#include "quorvelcore/quorvel_core_service.h"
#include "standin_client.h"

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

constexpr int kOutbounds = 20'000;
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

struct Round {
    double firstPaintMs = 0;
    double resortMs = 0;
    double longestStallMs = 0;
    double busyShare = 0;
    double residentGrowthMiB = 0;
    double peakGrowthMiB = 0;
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
    Round result;

    QElapsedTimer clock;
    clock.start();
    ProxiesOverviewPage page(container, false);
    PaintCounter painted(page);
    page.resize(1280, 900);
    page.show();
    if (!spinUntil([&] { return page.model()->rowCount() == kOutbounds && painted.paints() > 0; }, 60s))
        std::fprintf(stderr, "round %d: the group never showed\n", round);
    result.firstPaintMs = double(clock.elapsed());

    const int before = painted.paints();
    bool reordered = false;
    const auto connection =
        QObject::connect(page.model(), &QAbstractItemModel::layoutChanged, [&] { reordered = true; });
    clock.restart();
    await(container.notifier(proxiesSortNotifierProvider).update(ProxiesSort::name));
    spinUntil([&] { return reordered && painted.paints() > before; }, 30s);
    result.resortMs = double(clock.elapsed());
    QObject::disconnect(connection);

    spinFor(500ms);
    const double residentBefore = bench::residentMiB();
    bench::resetPeakMemory();
    const double peakBefore = bench::peakMemoryMiB();
    {
        bench::StallWatchdog watchdog;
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
        result.longestStallMs = double(watchdog.longestMs());
        result.busyShare = busy.busyShare();
    }
    result.residentGrowthMiB = bench::residentMiB() - residentBefore;
    result.peakGrowthMiB = bench::peakMemoryMiB() - peakBefore;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    bench::defaultToOffscreen();
    QApplication app(argc, argv);
    bench::preparePages(app);

    CoreProcess core;
    {
        QTemporaryDir home;
        Client starter(core.port(), home.path(), {serviceRunningProvider.overrideWithValue(true)});
        QFile profile(home.filePath(QStringLiteral("large.json")));
        profile.open(QIODevice::WriteOnly);
        profile.write(largeProfile());
        profile.close();
        if (!await(starter.container->read(quorvelCoreServiceProvider)->start(profile.fileName(), "large", false))) {
            std::fprintf(stderr, "the core did not start\n");
            std::_Exit(1);
        }
    }

    // A first argument runs that many rounds instead.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    std::vector<double> firstPaint, resort, stall, busy, growth, peak;
    for (int round = 0; round < rounds; ++round) {
        const Round r = runRound(core, round);
        std::printf("round %d: first paint %.0f ms, re-sort %.0f ms, longest stall %.0f ms, busy %.1f %%, resident "
                    "+%.1f MiB (peak +%.1f MiB)\n",
                    round, r.firstPaintMs, r.resortMs, r.longestStallMs, r.busyShare * 100, r.residentGrowthMiB,
                    r.peakGrowthMiB);
        std::fflush(stdout);
        firstPaint.push_back(r.firstPaintMs);
        resort.push_back(r.resortMs);
        stall.push_back(r.longestStallMs);
        busy.push_back(r.busyShare * 100);
        growth.push_back(r.residentGrowthMiB);
        peak.push_back(r.peakGrowthMiB);
    }
    std::printf("median of %d: first paint %.0f ms, re-sort %.0f ms, longest UI stall while %d delay results arrive "
                "over %lld s %.0f ms (worst %.0f ms), UI busy %.1f %%, resident growth %.1f MiB (peak %.1f MiB)\n",
                rounds, bench::median(firstPaint), bench::median(resort), kOutbounds,
                static_cast<long long>(kResultSpread.count()), bench::median(stall),
                *std::max_element(stall.begin(), stall.end()), bench::median(busy), bench::median(growth),
                bench::median(peak));
    std::fflush(stdout);
    std::_Exit(0);
}
