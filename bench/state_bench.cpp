/*
 * Times four uses of the provider state code: a repeated read, a change passed down a chain of
 * watchers, a change with many listeners, and opening and closing members of a keyed family. The
 * first three draw on one small graph, where a number is doubled and then turned into text. Each
 * benchmark run makes its own container.
 */
#include "bench_support.h"
#include "state/providers.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace zelno;

namespace {

class Source : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void set(int value) { setState(value); }
};
inline const auto sourceProvider = NotifierProvider<Source>("sourceProvider");
inline const auto doubledProvider =
    Provider<int>("doubledProvider", [](Ref& ref) { return ref.watch(sourceProvider) * 2; });
inline const auto labelProvider =
    Provider<QString>("labelProvider", [](Ref& ref) { return QString::number(ref.watch(doubledProvider)); });

void readCachedProvider(benchmark::State& state) {
    ProviderContainer container;
    // Builds the chain before the timed loop, so that the loop measures repeated reads and not the
    // first build.
    container.read(labelProvider);
    for (auto _ : state)
        benchmark::DoNotOptimize(container.read(labelProvider));
}
BENCHMARK(readCachedProvider);

// One state change that rebuilds a chain of two watchers and reaches one listener.
void notifyThroughWatchChain(benchmark::State& state) {
    ProviderContainer container;
    int seen = 0;
    auto subscription = container.listen(labelProvider, [&](const QString*, const QString&) { ++seen; });
    auto& source = container.notifier(sourceProvider);
    // Counting up gives every iteration a new value, so the label changes too: 1 gives "2", 2
    // gives "4".
    int value = 0;
    for (auto _ : state)
        source.set(++value);
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(notifyThroughWatchChain);

// Many listeners on one provider.
void notifyThousandListeners(benchmark::State& state) {
    ProviderContainer container;
    // Holds all 1,000 subscriptions until the timed loop is over.
    std::vector<ProviderSubscription<int>> subscriptions;
    int seen = 0;
    for (int i = 0; i < 1000; ++i)
        subscriptions.push_back(container.listen(sourceProvider, [&](const int*, const int&) { ++seen; }));
    auto& source = container.notifier(sourceProvider);
    int value = 0;
    for (auto _ : state)
        source.set(++value);
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(notifyThousandListeners);

inline const auto familyProvider =
    Provider<int>::family<int>("familyProvider", [](Ref&, const int& key) { return key; }).autoDispose();

void createAndDisposeFamilyMembers(benchmark::State& state) {
    ProviderContainer container;
    int key = 0;
    for (auto _ : state) {
        // Keys run from 0 to 63 and start again, so iteration 64 asks for key 0 once more.
        auto subscription = container.listen(familyProvider(key++ % 64), [](const int*, const int&) {});
        benchmark::DoNotOptimize(subscription.read());
        subscription.close();
        // Runs inside the timed loop, so work that closing leaves to the event loop counts towards
        // the measured cost.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(createAndDisposeFamilyMembers);

} // namespace

int main(int argc, char** argv) {
    zelno::bench::runBenchmarks(argc, argv);
}
