/*
 * Makes up traffic from elapsed time alone, with no thread or timer. start() sets the clock and
 * clears the figures, traffic() brings them up to date when asked, and stop() clears the start
 * time, after which traffic() gives nothing until the next start. One mutex guards this state.
 */
#include "simulated_engine.h"

#include "tcp_probe.h"

namespace zelno::corelib {
namespace {

// Traffic of one second of the connection: varies a little from second to second.
std::int64_t uplinkOfSecond(std::int64_t second) {
    // Stays within 2048 to 6143; second 1 gives 2048 + 3823 = 5871.
    return 2048 + (second * 7919) % 4096;
}
std::int64_t downlinkOfSecond(std::int64_t second) {
    return 16384 + (second * 104729) % 65536;
}

} // namespace

std::expected<EngineRun, ConfigError> SimulatedEngine::start(EngineRequest request) {
    std::lock_guard lock(mutex_);
    startedAt_ = std::chrono::steady_clock::now();
    seconds_ = 0;
    traffic_ = EngineTraffic{};
    return EngineRun{.refused = {}, .unexpressed = {}, .selected = std::move(request.selected)};
}

void SimulatedEngine::stop() {
    std::lock_guard lock(mutex_);
    startedAt_.reset();
}

std::optional<std::string> SimulatedEngine::select(const std::string&) {
    return std::nullopt;
}

// Takes no lock, so a slow connect does not hold up the other calls.
std::optional<std::chrono::microseconds> SimulatedEngine::probe(const OutboundEntry& outbound,
                                                                std::chrono::milliseconds timeout) {
    return measureTcpConnect(outbound.host, outbound.port, timeout);
}

std::optional<EngineTraffic> SimulatedEngine::traffic() {
    std::lock_guard lock(mutex_);
    if (!startedAt_) {
        return std::nullopt;
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - *startedAt_).count();
    // Adds each whole second since the last call, so the totals do not depend on how often this is
    // called.
    while (seconds_ < seconds) {
        ++seconds_;
        traffic_.uplink = uplinkOfSecond(seconds_);
        traffic_.downlink = downlinkOfSecond(seconds_);
        traffic_.uplinkTotal += traffic_.uplink;
        traffic_.downlinkTotal += traffic_.downlink;
    }
    return traffic_;
}

} // namespace zelno::corelib
