#pragma once

#include "config_error.h"
#include "outbound_entry.h"
#include "qcore.pb.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zelno::corelib {

// What the core asks its engine to carry.
struct EngineRequest {
    // The configuration as Parse stored it.
    nlohmann::ordered_json profile;
    // The option record as the core accepted it.
    nlohmann::json options;
    // The outbound that carries the user's traffic.
    std::string selected;
    // The profile the active chain level goes through, as Parse stored it; null without one.
    nlohmann::ordered_json chainProfile;
};

// What a started engine serves.
struct EngineRun {
    // Why, per outbound tag, it cannot carry that outbound.
    std::map<std::string, std::string> refused;
    // One text per option or part of the profile it cannot express.
    std::vector<std::string> unexpressed;
    // The outbound that carries the user's traffic: the one asked for when it can carry it.
    std::string selected;
};

// Traffic in bytes: over the last whole second and since the start.
struct EngineTraffic {
    std::int64_t uplink = 0;
    std::int64_t downlink = 0;
    std::int64_t uplinkTotal = 0;
    std::int64_t downlinkTotal = 0;
};

// Where an engine reports what happens to it of its own accord; called on the engine's threads, never while the
// core waits for the engine, and never once stop() or the destructor has returned. An owner may let the engine go
// from one of them.
struct EngineEvents {
    std::function<void(qcore::LogLevel level, const std::string& message)> log;
    // It stopped without being asked to, and why.
    std::function<void(const std::string& reason)> ended;
};

// What carries the traffic of a started core. The core starts, stops and selects one at a time; probes and traffic
// figures may be asked for from any thread while it runs.
class Engine {
public:
    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    virtual ~Engine() = default;

    // Set once, before the first start.
    void setEvents(EngineEvents events) { events_ = std::move(events); }

    // Returns once the engine carries traffic, or why it cannot. Taken whole, so that a run can keep it without
    // copying a profile of megabytes.
    virtual std::expected<EngineRun, ConfigError> start(EngineRequest request) = 0;
    virtual void stop() = 0;
    // Nothing when the outbound now carries the user's traffic, else why not.
    virtual std::optional<std::string> select(const std::string& tag) = 0;
    // Time one request through the outbound took; nothing when none came back within the timeout.
    virtual std::optional<std::chrono::microseconds> probe(const OutboundEntry& outbound,
                                                           std::chrono::milliseconds timeout) = 0;
    // Nothing while stopped.
    virtual std::optional<EngineTraffic> traffic() = 0;

protected:
    const EngineEvents& events() const { return events_; }

private:
    EngineEvents events_;
};

} // namespace zelno::corelib
