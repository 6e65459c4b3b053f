#include "delay_test.h"

#include <atomic>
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

TEST(DelayTestTest, ProbesOnABoundedPoolAndReportsEveryOutboundOnce) {
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    DelayTest test(outbounds(200), {}, [&](const OutboundEntry& target) {
        const int now = ++running;
        for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(2ms);
        --running;
        return static_cast<std::int32_t>(target.tag.size());
    });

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
