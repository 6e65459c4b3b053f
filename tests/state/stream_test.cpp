/*
 * Runs the stream operators and the two subjects through small cases and compares what a listener
 * saw with an exact list. A case feeds values through a subject or a fixed list and listens with a
 * lambda that appends to a local vector. The timing cases also create a VirtualScheduler, so
 * delays pass through advance rather than by waiting.
 */
#include "state/behavior_subject.h"
#include "state/publish_subject.h"
#include "state/stream.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zelno;

namespace {

// Gathers what arrives while listen runs, so it suits streams that deliver synchronously; a value
// that comes later is missed.
template <typename T> std::vector<T> collect(const Stream<T>& stream) {
    std::vector<T> values;
    auto subscription = stream.listen([&](const T& value) { values.push_back(value); });
    return values;
}

} // namespace

TEST(Stream, OperatorsComposeInOrder) {
    // The values become 1, 2, 3, 4, then 1, 2, 4, then 10, 20, 40, before 0 and 99 are put around
    // them.
    auto stream = Stream<int>::fromValues({1, 1, 2, 3, 3, 4})
                      .distinct()
                      .where([](int n) { return n != 3; })
                      .map([](int n) { return n * 10; })
                      .startWith(0)
                      .endWith(99);
    EXPECT_EQ(collect(stream), (std::vector<int>{0, 10, 20, 40, 99}));
}

TEST(Stream, CancelRunsCleanupOnceAndStopsDelivery) {
    int cleanups = 0;
    PublishSubject<int> subject;
    auto stream = subject.stream().doOnCancel([&] { ++cleanups; });
    std::vector<int> seen;
    auto subscription = stream.listen([&](int n) { seen.push_back(n); });
    subject.add(1);
    subscription.cancel();
    subject.add(2);
    subscription.cancel();
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_EQ(cleanups, 1);
    // Shows that the cancel went through doOnCancel up to the subject itself.
    EXPECT_FALSE(subject.hasListener());
}

TEST(Stream, PauseBuffersUntilResume) {
    PublishSubject<int> subject;
    std::vector<int> seen;
    auto subscription = subject.stream().listen([&](int n) { seen.push_back(n); });
    subscription.pause();
    subject.add(1);
    subject.add(2);
    EXPECT_TRUE(seen.empty());
    subscription.resume();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(Stream, ErrorsFromOperatorsReachTheListenerAndTheStreamGoesOn) {
    PublishSubject<int> subject;
    std::vector<QString> seen;
    // For 2 the map throws, describeError gives "two" with size 3, and the handler's -3 takes the
    // value's place.
    auto subscription = subject.stream()
                            .map([](int n) {
                                if (n == 2)
                                    throw std::runtime_error("two");
                                return n;
                            })
                            .handleErrors([](ErrorPtr error) { return -describeError(error).size(); })
                            .listen([&](int n) { seen.push_back(QString::number(n)); });
    subject.add(1);
    subject.add(2);
    subject.add(3);
    EXPECT_EQ(seen, (std::vector<QString>{"1", "-3", "3"}));
}

TEST(BehaviorSubject, ReplaysNewestValueToEveryNewListener) {
    BehaviorSubject<int> subject(1);
    // Added before anyone listens, so the first listener starts with 2 and never sees the initial
    // 1.
    subject.add(2);
    std::vector<int> first, second;
    auto a = subject.stream().listen([&](int n) { first.push_back(n); });
    subject.add(3);
    auto b = subject.stream().listen([&](int n) { second.push_back(n); });
    EXPECT_EQ(first, (std::vector<int>{2, 3}));
    EXPECT_EQ(second, (std::vector<int>{3}));
    EXPECT_EQ(subject.value(), 3);
}

TEST(Stream, ThrottleTrailingEmitsNewestValuePerWindow) {
    VirtualScheduler time;
    PublishSubject<int> subject;
    std::vector<int> seen;
    auto subscription = subject.stream().throttleTrailing(250ms).listen([&](int n) { seen.push_back(n); });
    // The first value opens the window at 0 ms; 2 replaces 1 at 100 ms, nothing is out at 249 ms,
    // and 2 comes at 250 ms.
    subject.add(1);
    time.advance(100ms);
    subject.add(2);
    time.advance(149ms);
    EXPECT_TRUE(seen.empty());
    time.advance(1ms);
    EXPECT_EQ(seen, (std::vector<int>{2}));
    subject.add(3);
    time.advance(250ms);
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST(Stream, DebounceWaitsForQuiet) {
    VirtualScheduler time;
    PublishSubject<QString> subject;
    std::vector<QString> seen;
    auto subscription = subject.stream().debounce(200ms).listen([&](const QString& s) { seen.push_back(s); });
    subject.add("a");
    time.advance(150ms);
    // Restarts the wait at 150 ms, so "a" is dropped and "ab" is due at 350 ms, not 200 ms.
    subject.add("ab");
    time.advance(199ms);
    EXPECT_TRUE(seen.empty());
    time.advance(1ms);
    EXPECT_EQ(seen, (std::vector<QString>{"ab"}));
}

TEST(Stream, FirstOfGivesFirstValueOrFailsOnEmpty) {
    EXPECT_EQ(test::runTask(firstOf(Stream<int>::fromValues({7, 8}))), 7);
    // An empty stream ends without a value, and runTask passes the task's exception on to the
    // caller.
    EXPECT_THROW(test::runTask(firstOf(Stream<int>::empty())), StreamEndedError);
}
