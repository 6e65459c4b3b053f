// Route rules and per-app lists handed in from outside (a payload, the link copied to the clipboard, a file), in sizes
// that once held the app's memory: 100,000 rules, one rule of 1,000,000 domains, 1,000,000 per-app names, beside the
// largest that pass (1,000 rules, 50,000 domains in one rule, 10,000 names). Each run reads one payload; "peak_MB" is
// the process's resident peak over the read (the payload itself included), "added_MB" what the read added to what was
// resident before it.

#include "features/per_app_proxy/model/per_app_proxy_backup.h"
#include "features/route_rules/model/route_rule_values.h"
#include "singbox/model/route_rule_codec.h"

#include <QFile>
#include <QString>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>

namespace {

using namespace zelno;

// Resident memory in MB: "VmHWM" (the peak since the last reset) or "VmRSS".
double residentMegabytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field)) + 1).trimmed().split(' ').front().toDouble() / 1024;
    }
    return 0;
}

// Starts the peak over again from what is resident now.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString rulePayload(int rules, int domains) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int index = 0; index < rules; ++index) {
        nlohmann::ordered_json rule{{"1", index}, {"2", true}, {"4", 2}};
        if (domains > 0) {
            nlohmann::ordered_json names = nlohmann::ordered_json::array();
            for (int domain = 0; domain < domains; ++domain)
                names.push_back("host" + std::to_string(domain) + ".rule" + std::to_string(index) + ".example");
            rule["15"] = std::move(names);
        }
        list.push_back(std::move(rule));
    }
    const std::string quoted = nlohmann::ordered_json(nlohmann::ordered_json{{"1", list}}.dump()).dump();
    return QString::fromLatin1(QByteArray::fromStdString(quoted).toBase64());
}

QString backupNaming(int names) {
    nlohmann::ordered_json selected = nlohmann::ordered_json::array();
    for (int index = 0; index < names; ++index)
        selected.push_back("org.example.application" + std::to_string(index));
    const nlohmann::ordered_json empty = nlohmann::ordered_json::array();
    return QString::fromStdString(nlohmann::ordered_json{{"include", {{"selected", selected}, {"deselected", empty}}},
                                                         {"exclude", {{"selected", empty}, {"deselected", empty}}}}
                                      .dump());
}

template <typename Read> void measure(benchmark::State& state, const QString& text, Read read) {
    double added = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // What making the payload freed goes back to the system, so the peak starts from what is held.
        malloc_trim(0);
        resetPeak();
        const double before = residentMegabytes("VmRSS:");
        state.ResumeTiming();
        bool accepted = read(text);
        benchmark::DoNotOptimize(accepted);
        state.PauseTiming();
        peak = residentMegabytes("VmHWM:");
        added = peak - before;
        state.counters["accepted"] = accepted ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["added_MB"] = added;
}

void routeRules(benchmark::State& state) {
    const QString payload = rulePayload(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    measure(state, payload, [](const QString& text) { return RouteRuleCodec::fromPayload(text).has_value(); });
}

// The same payloads copied as the link the app exports, read as an import from the clipboard reads them.
void routeRulesFromClipboard(benchmark::State& state) {
    // Only the link stays: it is what the clipboard holds.
    const QString link = [&state] {
        const QString payload = rulePayload(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        return QString::fromLatin1(routeRuleLinkPrefix) + QString::fromLatin1(QUrl::toPercentEncoding(payload));
    }();
    measure(state, link, [](const QString& text) {
        const auto carried = routeRulePayloadOfLink(text);
        return carried && *carried && RouteRuleCodec::fromPayload(**carried).has_value();
    });
}

void perAppNames(benchmark::State& state) {
    const QString backup = backupNaming(static_cast<int>(state.range(0)));
    measure(state, backup, [](const QString& text) {
        try {
            return !PerAppProxyBackup::fromJsonText(text).include.selected.isEmpty();
        } catch (const std::runtime_error&) {
            return false;
        }
    });
}

// The rule sets read both ways.
void ruleSets(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"rules", "domains"})
        ->Args({100000, 0})
        ->Args({1, 1000000})
        ->Args({1000, 1})
        ->Args({1, 50000})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(routeRules)->Apply(ruleSets);
BENCHMARK(routeRulesFromClipboard)->Apply(ruleSets);
BENCHMARK(perAppNames)->ArgName("names")->Arg(1000000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
