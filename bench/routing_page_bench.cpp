// The routing page's rule list with 1,000 rules: opening it, scrolling it end to end in wheel-sized steps, one per
// frame, and 50 drags of a rule from the top to the bottom, each renumbering every rule and rewriting the whole rule
// file as the rule store does. Reports the longest stall of the UI thread, seen by a 5 ms watchdog timer; the page
// must stay under 50 ms.

#include "bench_support.h"
#include "core/localization/translations.h"
#include "core/utils/save_file_atomically.h"
#include "features/route_rules/model/route_rule_values.h"
#include "features/route_rules/model/rule_list_model.h"
#include "features/route_rules/view/rule_list_view.h"
#include "singbox/model/route_rule_codec.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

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

// What a drag of the first rule to the end leaves, renumbered, after the file holding it is written.
std::vector<config::Rule> moveFirstToEnd(std::vector<config::Rule> rules, const QString& file) {
    std::rotate(rules.begin(), rules.begin() + 1, rules.end());
    for (std::size_t index = 0; index < rules.size(); ++index)
        rules[index].set_list_order(static_cast<quint32>(index));
    const auto written = saveFileAtomically(file, RouteRuleCodec::toWire(routeRuleOf(rules)),
                                            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!written)
        std::abort();
    return rules;
}

void BM_RoutingListOpenScrollAndReorder(benchmark::State& state) {
    const auto translations = std::make_shared<const Translations>();
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("route_rule.proto"));
    qint64 longestStall = 0;
    qint64 longestReorderStall = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 900);
        window.show();
        QApplication::processEvents();
        bench::StallWatchdog watchdog;
        std::vector<config::Rule> rules = manyRules();
        bool scrolled = false;
        int moves = 0;
        RuleListModel* model = nullptr;
        RuleListView* view = nullptr;
        QTimer frames;
        QTimer::singleShot(0, [&] {
            model = new RuleListModel(&window);
            model->setTranslations(translations);
            view = new RuleListView(&window);
            view->setModel(model);
            view->setGeometry(window.rect());
            model->setRules(rules);
            view->show();
            frames.start(kFrameMs);
        });
        std::optional<bench::StallWatchdog> reorderWatchdog;
        QObject::connect(&frames, &QTimer::timeout, [&] {
            if (!scrolled) {
                QScrollBar* bar = view->verticalScrollBar();
                if (bar->value() >= bar->maximum() && bar->maximum() > 0) {
                    scrolled = true;
                    reorderWatchdog.emplace();
                    return;
                }
                bar->setValue(bar->value() + kWheelStep);
                return;
            }
            if (moves == kMoves) {
                frames.stop();
                return;
            }
            rules = moveFirstToEnd(std::move(rules), file);
            model->setRules(rules);
            ++moves;
        });
        while (frames.isActive() || !model)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        longestStall = std::max(longestStall, watchdog.longestMs());
        longestReorderStall = std::max(longestReorderStall, reorderWatchdog->longestMs());
    }
    state.counters["longest_ui_stall_ms"] = double(longestStall);
    state.counters["longest_reorder_stall_ms"] = double(longestReorderStall);
}
BENCHMARK(BM_RoutingListOpenScrollAndReorder)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    std::_Exit(0);
}
