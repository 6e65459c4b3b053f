#include "default_option_record.h"

#include <benchmark/benchmark.h>

namespace {

// Assembling the record and writing its wire text happen on every option change while connected.
void assembleAndSerialiseOptionRecord(benchmark::State& state) {
    for (auto _ : state) {
        const zelno::SingboxConfigOption record = zelno::test::defaultOptionRecord();
        std::string text = record.toJson().dump();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(assembleAndSerialiseOptionRecord);

} // namespace
