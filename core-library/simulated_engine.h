#pragma once

#include "engine.h"

#include <mutex>

namespace zelno::corelib {

// An engine that carries nothing, for tests: it starts at once, serves every outbound, measures a delay as the time
// of a TCP connect to the outbound's server and makes up steady traffic figures.
class SimulatedEngine final : public Engine {
public:
    std::expected<EngineRun, ConfigError> start(EngineRequest request) override;
    void stop() override;
    std::optional<std::string> select(const std::string& tag) override;
    std::optional<std::chrono::microseconds> probe(const OutboundEntry& outbound,
                                                   std::chrono::milliseconds timeout) override;
    std::optional<EngineTraffic> traffic() override;

private:
    std::mutex mutex_;
    std::optional<std::chrono::steady_clock::time_point> startedAt_;
    std::int64_t seconds_ = 0;
    EngineTraffic traffic_;
};

} // namespace zelno::corelib
