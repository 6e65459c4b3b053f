#include "state/scheduler.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zelno;

TEST(VirtualScheduler, RunsDueActionsInOrderOfDueTime) {
    VirtualScheduler time;
    std::vector<int> order;
    auto late = Scheduler::current().schedule(300ms, [&] { order.push_back(3); });
    auto early = Scheduler::current().schedule(100ms, [&] { order.push_back(1); });
    auto middle = Scheduler::current().schedule(200ms, [&] { order.push_back(2); });
    time.advance(250ms);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    time.advance(50ms);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(VirtualScheduler, DestroyedTimerNeverFires) {
    VirtualScheduler time;
    bool fired = false;
    {
        auto timer = Scheduler::current().schedule(10ms, [&] { fired = true; });
    }
    time.advance(1s);
    EXPECT_FALSE(fired);
    EXPECT_EQ(time.pendingCount(), 0u);
}

TEST(VirtualScheduler, SleepResumesCoroutineAfterVirtualDelay) {
    VirtualScheduler time;
    bool resumed = false;
    [](bool& flag) -> QCoro::Task<> {
        co_await sleepFor(1s);
        flag = true;
    }(resumed);
    time.advance(999ms);
    EXPECT_FALSE(resumed);
    time.advance(1ms);
    EXPECT_TRUE(resumed);
}

TEST(RealScheduler, FiresOnTheEventLoop) {
    bool fired = false;
    auto timer = Scheduler::current().schedule(5ms, [&] { fired = true; });
    EXPECT_TRUE(test::waitUntil([&] { return fired; }));
}
