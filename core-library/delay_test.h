#pragma once

#include "outbound_entry.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelno::corelib {

// How a delay test reports: scripted delays in place of measured ones, and results spread over a time span.
struct DelayPlan {
    // Delay reported for an outbound tag instead of a measured connect.
    std::map<std::string, std::int32_t> delays;
    // When set, result i of n is held until spread * (i + 1) / n after the test began.
    std::chrono::milliseconds spread{0};

    bool operator==(const DelayPlan&) const = default;
};

struct DelayResult {
    std::size_t index = 0;
    std::int32_t delay = 0;
};

// Tests a list of outbounds on a bounded pool of threads and hands the results over in batches as they come in,
// so a large group fills in over time instead of all at once at the end.
class DelayTest final {
public:
    // At most kMaxProbes probes begin within any `patience`: one still waiting for its answer by then (a server that is
    // down takes the engine a second to give up on) no longer holds back the next, up to kMaxOpenProbes open at once,
    // so a thousand outbounds behind a hop that is down are tested in seconds, not in 32 s.
    static constexpr std::size_t kMaxProbes = 32;
    static constexpr std::size_t kMaxOpenProbes = 256;
    static constexpr std::chrono::milliseconds kPatience{100};

    using Measure = std::function<std::int32_t(const OutboundEntry&)>;
    using Report = std::function<void(const std::vector<DelayResult>&)>;

    DelayTest(std::vector<OutboundEntry> targets, DelayPlan plan, Measure measure,
              std::chrono::milliseconds patience = kPatience);

    // Blocks until every result was reported; `report` runs on the calling thread, at most once per `period` while
    // results arrive, and once more for the last ones.
    void run(std::chrono::milliseconds period, const Report& report);

private:
    std::vector<OutboundEntry> targets_;
    DelayPlan plan_;
    Measure measure_;
    std::chrono::milliseconds patience_;
};

} // namespace zelno::corelib
