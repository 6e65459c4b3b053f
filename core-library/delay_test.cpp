/*
 * Times a list of outbounds on threads that start one another as needed and hands the results to
 * the caller in batches. The probe threads take the next index, store its delay and count it as
 * finished under one mutex. The calling thread wakes once per period, or as soon as the last probe
 * ends, and collects the results that are due.
 */
#include "delay_test.h"

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace zelno::corelib {

DelayTest::DelayTest(std::vector<OutboundEntry> targets, DelayPlan plan, Measure measure,
                     std::chrono::milliseconds patience)
    : targets_(std::move(targets))
    , plan_(std::move(plan))
    , measure_(std::move(measure))
    , patience_(patience) {}

void DelayTest::run(std::chrono::milliseconds period, const Report& report) {
    using Clock = std::chrono::steady_clock;
    const std::size_t count = targets_.size();
    if (count == 0) {
        return;
    }
    const auto begin = Clock::now();
    // With a spread of 1000 ms and four targets, the results are due 250, 500, 750 and 1000 ms
    // after the start. A spread of zero makes each of them due at once.
    const auto dueAt = [&](std::size_t index) {
        return begin + plan_.spread * static_cast<std::int64_t>(index + 1) / static_cast<std::int64_t>(count);
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<std::int32_t>> results(count);
    std::size_t finished = 0;
    std::size_t next = 0;
    // When each open probe began, earliest first.
    std::multiset<Clock::time_point> open;
    // Each thread runs one probe at a time; while they are all busy, the one that starts a probe adds the thread that
    // will start the next.
    std::function<void()> probeNext;
    // After what they run, so that they end first.
    std::vector<std::jthread> probes;
    probeNext = [&] {
        std::unique_lock lock(mutex);
        while (next < count) {
            const auto now = Clock::now();
            // Only probes younger than the patience count against kMaxProbes. When they fill it,
            // the thread waits until the oldest of them passes that age or a probe ends, then
            // checks `next` again, since another thread may have taken the last index.
            const auto recent = open.upper_bound(now - patience_);
            if (static_cast<std::size_t>(std::distance(recent, open.end())) >= kMaxProbes) {
                changed.wait_until(lock, *recent + patience_);
                continue;
            }
            const auto index = next++;
            const auto began = open.insert(now);
            if (next < count && probes.size() == open.size() && probes.size() < kMaxOpenProbes) {
                probes.emplace_back(probeNext);
            }
            lock.unlock();
            const auto scripted = plan_.delays.find(targets_[index].tag);
            const auto delay = scripted != plan_.delays.end() ? scripted->second : measure_(targets_[index]);
            lock.lock();
            results[index] = delay;
            ++finished;
            open.erase(began);
            changed.notify_all();
        }
    };
    {
        std::lock_guard lock(mutex);
        probes.emplace_back(probeNext);
    }

    std::vector<bool> reported(count, false);
    std::size_t reportedCount = 0;
    auto lastReport = begin;
    while (reportedCount < count) {
        std::vector<DelayResult> batch;
        bool allMeasured = false;
        auto nextDue = Clock::time_point::max();
        {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, period, [&] { return finished == count; });
            allMeasured = finished == count;
            const auto now = Clock::now();
            for (std::size_t index = 0; index < count; ++index) {
                if (reported[index] || !results[index]) {
                    continue;
                }
                if (dueAt(index) <= now) {
                    batch.push_back(DelayResult{index, *results[index]});
                    reported[index] = true;
                } else {
                    nextDue = std::min(nextDue, dueAt(index));
                }
            }
        }
        reportedCount += batch.size();
        if (!batch.empty()) {
            // Called after the lock is released, so a slow report does not hold up the probes.
            report(batch);
            lastReport = Clock::now();
        }
        // Once everything is measured, the wait above returns at once, so without this sleep the
        // loop would spin until the held-back results come due.
        if (allMeasured && reportedCount < count) {
            std::this_thread::sleep_until(std::max(nextDue, lastReport + period));
        }
    }
}

} // namespace zelno::corelib
