#include "core/utils/callback_debouncer.h"
#include "core/utils/throttler.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zelno;

namespace {

TEST(UtilsCallbackDebouncer, OnlyTheLastActionOfABurstRuns) {
    VirtualScheduler time;
    CallbackDebouncer debouncer;
    std::vector<int> runs;
    debouncer.call([&] { runs.push_back(1); });
    time.advance(100ms);
    debouncer.call([&] { runs.push_back(2); });
    time.advance(100ms);
    debouncer.call([&] { runs.push_back(3); });
    time.advance(199ms);
    EXPECT_TRUE(runs.empty());
    time.advance(1ms);
    EXPECT_EQ(runs, std::vector<int>{3});
    time.advance(1s);
    EXPECT_EQ(runs, std::vector<int>{3});
}

TEST(UtilsCallbackDebouncer, DestroyedDebouncerRunsNothing) {
    VirtualScheduler time;
    bool ran = false;
    {
        CallbackDebouncer debouncer;
        debouncer.call([&] { ran = true; });
    }
    time.advance(1s);
    EXPECT_FALSE(ran);
}

TEST(UtilsThrottler, ACallWithinThePeriodOfTheLastRunDoesNothing) {
    VirtualScheduler time;
    Throttler throttler;
    int runs = 0;
    auto action = [&] { ++runs; };
    throttler.call(action);
    EXPECT_EQ(runs, 1);
    time.advance(1000ms);
    throttler.call(action);
    EXPECT_EQ(runs, 1);
    time.advance(1ms);
    throttler.call(action);
    EXPECT_EQ(runs, 2);
}

TEST(UtilsThrottler, PeriodCountsFromTheEndOfTheAction) {
    VirtualScheduler time;
    Throttler throttler;
    int runs = 0;
    throttler.call([&] {
        ++runs;
        time.advance(500ms);
    });
    time.advance(1000ms);
    throttler.call([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    time.advance(1ms);
    throttler.call([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

} // namespace
