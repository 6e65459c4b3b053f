// The routing page with 1,000 rules over the real rule store, as the app shows it: opening it, scrolling it end to
// end in wheel-sized steps, one per frame, then 50 drops of the first rule at the end, one per frame, each taking the
// way of a drag (the store renumbers every rule, the page and the core's option record follow, the rule file is
// written). Reports the longest stall of the UI thread, seen by a 5 ms watchdog timer, over the open and scroll and
// over the drops, the most processor time the UI thread spent between two ticks in each (on a loaded machine a stall
// beyond it was a wait for a processor), and the median and longest time one drop holds the UI thread; the page must
// stay under 50 ms.

#include "core/app_info/environment.h"
#include "core/directories/app_directories.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/shared_preferences.h"
#include "fakes/fake_secret_store.h"
#include "features/route_rules/model/route_rule_values.h"
#include "features/route_rules/model/rule_list_model.h"
#include "features/route_rules/view/routing_options_page.h"
#include "features/route_rules/view/rule_list_view.h"
#include "features/settings/data/config_options.h"
#include "platform/save_file_atomically.h"
#include "platform/secret_store.h"
#include "singbox/model/route_rule_codec.h"
#include "state/provider_event_observer.h"
#include "widget_bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

namespace {

using namespace zelno;

constexpr int kRules = 1000;
constexpr int kMoves = 50;
constexpr int kWheelStep = 120;
constexpr int kFrameMs = 16;

// Rules of every shape: some bare, most with domains, addresses, ports and protocols, so rows carry chips.
std::vector<config::Rule> manyRules() {
    std::vector<config::Rule> rules;
    rules.reserve(kRules);
    for (int i = 0; i < kRules; ++i) {
        config::Rule rule;
        rule.set_list_order(static_cast<quint32>(i));
        rule.set_enabled(i % 3 != 0);
        rule.set_name(QStringLiteral("Rule %1 for the services of team %2").arg(i).arg(i % 17).toStdString());
        rule.set_outbound(static_cast<config::Outbound>(i % 4));
        rule.set_network(static_cast<config::Network>(i % 3));
        for (int d = 0; d < i % 6; ++d)
            rule.add_domain_suffix(QStringLiteral(".site%1.example").arg(d).toStdString());
        if (i % 2)
            rule.add_ip_cidr("10.0.0.0/8");
        if (i % 5 == 0)
            rule.add_port_range("443");
        if (i % 7 == 0)
            rule.add_protocol(config::tls);
        rules.push_back(std::move(rule));
    }
    return rules;
}

// The rule file of `rules`, numbered by position.
QByteArray fileOf(std::vector<config::Rule> rules) {
    for (std::size_t index = 0; index < rules.size(); ++index)
        rules[index].set_list_order(static_cast<quint32>(index));
    return RouteRuleCodec::toWire(routeRuleOf(rules));
}

QByteArray bytesIn(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bench::PageRound runRound() {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // With the app's observer of provider events, which sees every new rule list.
    ProviderEventObserver observer;
    ProviderContainer container(
        {
            environmentProvider.overrideWithValue(Environment::dev),
            secretStoreProvider.overrideWith(
                [](Ref&) -> std::shared_ptr<SecretStore> { return std::make_shared<test::FakeSecretStore>(); }),
        },
        {&observer});
    bench::await(container.future(appDirectoriesProvider));
    bench::await(container.future(sharedPreferencesProvider));
    bench::await(container.future(translationsProvider));
    const QString file =
        container.read(appDirectoriesProvider).requireValue().baseDir + QStringLiteral("/route_rule.proto");
    std::vector<config::Rule> rules = manyRules();
    if (!saveFileAtomically(file, fileOf(rules), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        std::abort();
    std::rotate(rules.begin(), rules.begin() + kMoves, rules.end());
    const QByteArray expected = fileOf(rules);
    // The app keeps the core's option record, which carries the rules, alive.
    const auto options = container.listen(ConfigOptions::singboxConfigOptions, [](const auto*, const auto&) {});

    bench::PageRound round;
    QWidget window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    RoutingOptionsPage* page = nullptr;
    {
        bench::StallWatchdog watchdog;
        QTimer::singleShot(0, [&] {
            page = new RoutingOptionsPage(
                container, std::nullopt, true, [](const QString&) {}, &window);
            page->setGeometry(window.rect());
            page->show();
        });
        while (!page || page->model()->rowCount() != kRules)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QTimer frames;
        QObject::connect(&frames, &QTimer::timeout, [&] {
            QScrollBar* bar = page->list()->verticalScrollBar();
            if (bar->value() >= bar->maximum() && bar->maximum() > 0)
                frames.stop();
            else
                bar->setValue(bar->value() + kWheelStep);
        });
        frames.start(kFrameMs);
        while (frames.isActive())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        round.openStallMs = watchdog.longestMs();
        round.openBusyMs = watchdog.longestBusyMs();
    }
    {
        bench::StallWatchdog watchdog;
        QTimer frames;
        int moves = 0;
        QObject::connect(&frames, &QTimer::timeout, [&] {
            QElapsedTimer drop;
            drop.start();
            emit page->list()->moveRequested(0, kRules);
            round.stepMs.push_back(double(drop.nsecsElapsed()) / 1e6);
            if (++moves == kMoves)
                frames.stop();
        });
        frames.start(kFrameMs);
        // Until the last list is on disk, so the stalls of every write's return are seen too.
        while (frames.isActive() || bytesIn(file) != expected)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, kFrameMs);
        round.workStallMs = watchdog.longestMs();
        round.workBusyMs = watchdog.longestBusyMs();
    }
    if (page->model()->ruleAt(0).name() != rules.front().name())
        std::abort();
    return round;
}

void BM_RoutingPageOpenScrollAndReorder(benchmark::State& state) {
    bench::reportPageRounds(state, runRound,
                            {.openStall = "longest_ui_stall_ms",
                             .workStall = "longest_reorder_stall_ms",
                             .openBusy = "longest_ui_busy_ms",
                             .workBusy = "longest_reorder_busy_ms",
                             .medianStep = "median_drop_ms",
                             .longestStep = "longest_drop_ms"});
}
BENCHMARK(BM_RoutingPageOpenScrollAndReorder)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    // As a user's build runs: the provider lines are off.
    QLoggingCategory::setFilterRules(QStringLiteral("providers.debug=false"));
    zelno::bench::runThemedBenchmarks(argc, argv);
}
