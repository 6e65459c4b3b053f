#include "features/profile/model/json_editor_model.h"
#include "features/profile/model/profile_json.h"
#include "json_editor_content.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

// The JSON editor over the details page's content of a 20,000-outbound profile: every step runs on the UI thread in
// one piece, so each must stay under a frame budget of 50 ms.
namespace {

using nlohmann::ordered_json;
using zelno::JsonEditorModel;

using zelno::bench::content;
using zelno::bench::kOutbounds;

const ordered_json& decoded() {
    static const ordered_json value = zelno::parseProfileJson(content());
    return value;
}

std::unique_ptr<JsonEditorModel> open(ordered_json value) {
    return std::make_unique<JsonEditorModel>(
        std::move(value), [](JsonEditorModel::EditedValue) {},
        JsonEditorModel::Options{.expandedObjects = {{"outbounds"}, {"endpoints"}}});
}

std::unique_ptr<JsonEditorModel> open() {
    return open(decoded());
}

void configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->Iterations(1);
}

// Decoding the page's text, which can run off the UI thread.
void decode(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(zelno::parseProfileJson(content()));
}
BENCHMARK(decode)->Apply(configure);

// The editor over the decoded value, showing its first rows: the root, the list and 20,000 folded outbounds.
void openEditor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ordered_json value = decoded();
        state.ResumeTiming();
        auto model = open(std::move(value));
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(openEditor)->Apply(configure);

void expandAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto model = open();
        model->rowCount();
        state.ResumeTiming();
        model->expandAll();
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        state.counters["rows"] = model->rowCount();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(expandAll)->Apply(configure);

// A search that matches a key of every outbound, on the unfolded tree, and the jump to the last match.
void searchEveryOutbound(benchmark::State& state) {
    auto model = open();
    model->expandAll();
    for (auto _ : state) {
        model->search(QStringLiteral("server_name"));
        model->searchPrevious();
        benchmark::DoNotOptimize(model->focusedScrollOffset());
    }
    state.counters["results"] = *model->resultCount();
}
BENCHMARK(searchEveryOutbound)->Apply(configure);

// Committing one value in the middle of the unfolded tree.
void editOneValue(benchmark::State& state) {
    auto model = open();
    model->expandAll();
    const zelno::JsonPath port = {"config", "outbounds", std::size_t(kOutbounds / 2), "server_port"};
    int value = 0;
    for (auto _ : state)
        model->commitValue(port, QString::number(++value));
}
BENCHMARK(editOneValue)->Apply(configure);

} // namespace

int main(int argc, char** argv) {
    zelno::VirtualScheduler time;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
