#include "delay_test.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using corelib::DelayPlan;
using corelib::DelayResult;
using corelib::DelayTest;
using corelib::OutboundEntry;

std::vector<OutboundEntry> outbounds(std::size_t count) {
    std::vector<OutboundEntry> targets;
    for (std::size_t i = 0; i < count; ++i) {
        targets.push_back(OutboundEntry{"proxy " + std::to_string(i), "vless", "127.0.0.1", 1});
    }
    return targets;
}

// The probes running, and the most that ran at once.
class Crowd {
public:
    void enter() {
        std::lock_guard lock(mutex_);
        mostAtOnce_ = std::max(mostAtOnce_, ++running_);
        changed_.notify_all();
    }
    void leave() {
        std::lock_guard lock(mutex_);
        --running_;
    }
    // Waits until `done`, given the most that ran at once so far, holds, or a limit that only stops a test that went
    // wrong; whether it held.
    bool waitFor(const std::function<bool(int mostAtOnce)>& done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 60s, [&] { return done(mostAtOnce_); });
    }
    // After a change that `waitFor` looks at: taking the lock first, so no waiter misses it between its look and its
    // wait.
    void wake() {
        { std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }
    int mostAtOnce() {
        std::lock_guard lock(mutex_);
        return mostAtOnce_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int running_ = 0;
    int mostAtOnce_ = 0;
};

TEST(DelayTestTest, ProbesOnABoundedPoolAndReportsEveryOutboundOnce) {
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    // Patient enough that no probe gives its place away here.
    DelayTest test(
        outbounds(200), {},
        [&](const OutboundEntry& target) {
            const int now = ++running;
            for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(2ms);
            --running;
            return static_cast<std::int32_t>(target.tag.size());
        },
        1h);

    std::vector<int> reports(200, 0);
    int batches = 0;
    test.run(20ms, [&](const std::vector<DelayResult>& results) {
        ++batches;
        for (const auto& result : results) {
            ++reports[result.index];
            EXPECT_EQ(result.delay, static_cast<std::int32_t>(("proxy " + std::to_string(result.index)).size()));
        }
    });

    EXPECT_THAT(reports, ::testing::Each(1));
    EXPECT_LE(mostAtOnce.load(), static_cast<int>(DelayTest::kMaxProbes));
    EXPECT_GT(mostAtOnce.load(), 1);
    // 200 probes of 2 ms on 32 threads take about 14 ms: one or a few batches, never one per result.
    EXPECT_LT(batches, 20);
}

// Outbounds whose server is down come first and hold more places than there are, each until every other outbound has
// its result: they have to give their places to the rest.
TEST(DelayTestTest, AProbeStillWaitingForItsAnswerLetsTheNextOnesBegin) {
    constexpr std::size_t kStalled = DelayTest::kMaxProbes + 8;
    constexpr std::size_t kAnswering = 50;
    constexpr std::int32_t kTimedOut = 65535;
    std::atomic<std::size_t> answered{0};
    std::atomic<int> releasedByTheRest{0};
    Crowd crowd;
    DelayTest test(
        outbounds(kStalled + kAnswering), {},
        [&](const OutboundEntry& target) -> std::int32_t {
            if (std::stoul(target.tag.substr(6)) < kStalled) {
                releasedByTheRest += crowd.waitFor([&](int) { return answered == kAnswering; });
                return kTimedOut;
            }
            ++answered;
            crowd.wake();
            return 1;
        },
        1ms);
    std::vector<std::int32_t> delays(kStalled + kAnswering, 0);
    test.run(10ms, [&](const std::vector<DelayResult>& results) {
        for (const auto& result : results) {
            delays[result.index] = result.delay;
        }
    });
    EXPECT_EQ(releasedByTheRest, static_cast<int>(kStalled));
    EXPECT_THAT(std::vector(delays.begin(), delays.begin() + kStalled), ::testing::Each(kTimedOut));
    EXPECT_THAT(std::vector(delays.begin() + kStalled, delays.end()), ::testing::Each(1));
}

TEST(DelayTestTest, ProbesThatWaitFillTheBoundOfOpenProbesAndNoMore) {
    constexpr auto kBound = static_cast<int>(DelayTest::kMaxOpenProbes);
    Crowd crowd;
    std::atomic<bool> full{false};
    std::atomic<bool> waited{false};
    // Every probe waits until the bound is reached; none ends before that.
    DelayTest test(
        outbounds(DelayTest::kMaxOpenProbes + 40), {},
        [&](const OutboundEntry&) {
            crowd.enter();
            if (!waited) {
                full = full || crowd.waitFor([](int mostAtOnce) { return mostAtOnce >= kBound; });
                waited = true;
            }
            crowd.leave();
            return 1;
        },
        1ms);
    test.run(10ms, [](const std::vector<DelayResult>&) {});
    EXPECT_TRUE(full);
    EXPECT_EQ(crowd.mostAtOnce(), kBound);
}

TEST(DelayTestTest, ScriptedDelaysReplaceTheMeasureAndSpreadHoldsResultsBack) {
    DelayPlan plan;
    plan.delays = {{"proxy 0", 80}, {"proxy 2", 65001}};
    plan.spread = 300ms;
    std::atomic<int> measured{0};
    DelayTest test(outbounds(3), plan, [&](const OutboundEntry&) {
        ++measured;
        return 120;
    });

    const auto begin = std::chrono::steady_clock::now();
    std::vector<std::pair<DelayResult, std::chrono::milliseconds>> seen;
    test.run(50ms, [&](const std::vector<DelayResult>& results) {
        const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
        for (const auto& result : results) {
            seen.emplace_back(result, at);
        }
    });

    EXPECT_EQ(measured.load(), 1);
    ASSERT_EQ(seen.size(), 3u);
    const std::vector<std::int32_t> delays{seen[0].first.delay, seen[1].first.delay, seen[2].first.delay};
    EXPECT_EQ(delays, (std::vector<std::int32_t>{80, 120, 65001}));
    // Result i of 3 is due at 100 ms × (i + 1).
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first.index, i);
        EXPECT_GE(seen[i].second, 100ms * static_cast<int>(i + 1));
    }
}

TEST(DelayTestTest, NoTargetsReportsNothing) {
    DelayTest test({}, {}, [](const OutboundEntry&) { return 1; });
    int batches = 0;
    test.run(10ms, [&](const std::vector<DelayResult>&) { ++batches; });
    EXPECT_EQ(batches, 0);
}

} // namespace
} // namespace zelno::test
