#include "state/scheduler.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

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

// What an action posted from another thread captured is released on the UI thread, also when the UI thread runs the
// action before the poster has returned: a gRPC call released on gRPC's own thread could free gRPC's shared queue
// from that queue's thread.
TEST(PostToUiThread, ReleasesWhatTheActionCapturedOnTheUiThread) {
    struct Capture {
        std::atomic<int>* elsewhere;
        ~Capture() {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                ++*elsewhere;
        }
    };
    constexpr int kPosts = 5000;
    std::atomic<int> elsewhere = 0;
    std::atomic<int> ran = 0;
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i)
            postToUiThread([capture = std::make_shared<Capture>(&elsewhere), &ran] { ++ran; });
    });
    // Spins instead of sleeping, so the UI thread often runs an action while its poster is still posting it.
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    while (ran < kPosts && !deadline.hasExpired())
        QCoreApplication::processEvents();
    poster.join();
    EXPECT_EQ(ran, kPosts);
    QCoreApplication::processEvents();
    EXPECT_EQ(elsewhere, 0);
}
