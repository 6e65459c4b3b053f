#pragma once

#include "child_process.h"
#include "engine.h"
#include "engine_config.h"

#include <functional>
#include <grpcpp/channel.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace zelno::corelib {

// One line of the engine's output as a core log message.
struct EngineLogLine {
    qcore::LogLevel level = qcore::INFO;
    std::string message;

    bool operator==(const EngineLogLine&) const = default;
};
EngineLogLine engineLogLine(std::string_view line);

// Carries traffic through Debian's v2ray, run as this process's child with its configuration on standard input, so
// no credential is written to disk. Its API and its delay probes listen on Unix sockets in a directory of its own that
// only this user can enter; its inbounds for the mixed port's clients on loopback ports, asking for a login made for
// each run. It is never restarted behind the core's back.
class V2rayEngine final : public Engine {
public:
    using Translate = std::function<std::expected<EngineConfig, std::string>(
        const nlohmann::ordered_json& profile, const nlohmann::json& options, const EngineListeners& listeners,
        std::string_view selected, const nlohmann::ordered_json& chainProfile)>;

    static constexpr std::string_view kProgram = "/usr/bin/v2ray";
    // The package's converter from the JSON configuration to the protobuf one, whose outbounds the API takes; a switch
    // waits at most kConvertLimit for it.
    static constexpr std::string_view kConverter = "/usr/bin/v2ctl";
    static constexpr std::chrono::seconds kConvertLimit{10};
    // v2ray's exit codes: the configuration was refused, or something it needs (a port) was not to be had.
    static constexpr int kInvalidConfig = 23;
    static constexpr int kFailedToStart = 255;
    static constexpr std::chrono::seconds kStartLimit{10};
    // How long a start waits for the engine's line that it started before it also asks the engine's API.
    static constexpr std::chrono::milliseconds kStartedLineWait{1000};
    static constexpr std::chrono::milliseconds kStopGrace{2000};
    // Why VPN mode does not start: no TUN engine is packaged here, and a TUN device needs administrator rights. The
    // client reads "denied" as a missing VPN permission.
    static constexpr std::string_view kTunRefusal =
        "permission denied: VPN mode needs a TUN device, which this engine cannot open; choose the proxy or system "
        "proxy service mode";
    static constexpr std::string_view kDefaultTestUrl = "http://connectivitycheck.gstatic.com/generate_204";
    static constexpr std::uint16_t kDefaultMixedPort = 12334;
    // A call to the engine's API that takes longer fails.
    static constexpr std::chrono::milliseconds kApiLimit{1000};
    // A switch waits as long as a start for the engine to take the outbound: a busy engine answers late, and the
    // restart that follows a failed switch ends every connection it carries.
    static constexpr std::chrono::milliseconds kSwapLimit = kStartLimit;
    // A running engine is asked for an answer each period; one that misses that many in a row has stopped answering
    // (it was stopped, or hangs) and is reported as ended. Each question wakes both processes, so it is asked seldom
    // and the misses allowed are few: a hang is still reported within 12 s.
    static constexpr std::chrono::milliseconds kWatchPeriod{4000};
    static constexpr std::chrono::milliseconds kWatchLimit{2000};
    static constexpr int kWatchMisses = 2;

    explicit V2rayEngine(Translate translate, std::string program = std::string(kProgram),
                         std::string converter = std::string(kConverter));
    ~V2rayEngine() override;

    std::expected<EngineRun, ConfigError> start(EngineRequest request) override;
    void stop() override;
    // Swaps the outbound in the running engine, so connections already open finish where they are; restarts it only
    // when it cannot be swapped, and then the mixed port stays open: the connections with the engine end at once, and
    // new ones wait for the restarted engine.
    std::optional<std::string> select(const std::string& tag) override;
    std::optional<std::chrono::microseconds> probe(const OutboundEntry& outbound,
                                                   std::chrono::milliseconds timeout) override;
    std::optional<EngineTraffic> traffic() override;

    // The private directory of the running engine; empty while stopped.
    std::string directory() const;
    // The ports and login of the SOCKS and HTTP clients' inbounds of the running engine.
    EngineListeners listeners() const;
    // The port SOCKS and HTTP clients use; 0 while stopped or without one.
    std::uint16_t mixedPort() const;

private:
    struct Output;
    struct Counters;
    struct Handlers;
    struct Run;
    struct Carried;

    std::expected<EngineRun, ConfigError> startLocked(EngineRequest request, Carried carried);
    std::expected<EngineRun, ConfigError> startOnce(EngineRequest& request, Carried& carried);
    void stopLocked();
    // Starts converting the run's outbounds for the handler API, without waiting for it.
    void convertHandlers(Run& run, ChildProcess::Input config);
    bool swapLocked(const std::string& tag);
    // Whether the engine's API gives any answer: it runs once the engine has started.
    static bool apiAnswers(const std::string& apiSocket);
    static void watchAnswers(const std::shared_ptr<grpc::Channel>& api, const EngineEvents& events,
                             const std::stop_token& stop);

    Translate translate_;
    std::string program_;
    std::string converter_;
    mutable std::mutex mutex_;
    std::unique_ptr<Run> run_;
};

} // namespace zelno::corelib
