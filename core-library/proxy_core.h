#pragma once

#include "broadcast.h"
#include "delay_test.h"
#include "engine.h"
#include "group_listing.h"
#include "log_emitter.h"
#include "outbound_entry.h"
#include "path_confinement.h"
#include "profile_config.h"
#include "qcommon.pb.h"
#include "qcore.pb.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zelno::corelib {

enum class StreamKind { Status, Outbounds, MainOutbounds, SystemInfo, Logs };

// The core behind the gRPC services: its state machine, the outbound groups of the started configuration, delay tests,
// traffic figures, log messages and options, over an engine that carries the traffic. Every member is safe to call
// from any thread.
class ProxyCore final {
public:
    // A delay test that fails reports this delay, which the client shows as a time-out.
    static constexpr std::int32_t kFailedDelay = 65535;
    static constexpr std::chrono::milliseconds kProbeTimeout{3000};
    // While a delay test runs, the groups with the results so far go out at most this often.
    static constexpr std::chrono::milliseconds kDelayPublishPeriod{200};
    static constexpr std::chrono::seconds kSystemInfoPeriod{1};
    // How often the selected outbound is tested when the options name no interval.
    static constexpr std::chrono::seconds kUsualUrlTestInterval{600};

    // Whether the core tests the selected outbound by itself: right after each start and then each
    // "url-test-interval", so the user sees a working connection without asking.
    enum class SelectedTest { OnRequest, AfterStart };

    // Time the core takes beyond its engine's to start and to stop, and the pause of a restart asked to delay its
    // start.
    struct Timing {
        std::chrono::milliseconds start{0};
        std::chrono::milliseconds stop{0};
        std::chrono::milliseconds restartPause{100};
    };
    // A simulated start and stop take a while, as a real engine's do.
    static constexpr Timing kSimulatedTiming{.start = std::chrono::milliseconds(200),
                                             .stop = std::chrono::milliseconds(100),
                                             .restartPause = std::chrono::milliseconds(100)};

    // `usualTiming` is what a reset returns to.
    ProxyCore(std::unique_ptr<Engine> engine, Timing usualTiming, SelectedTest selectedTest = SelectedTest::OnRequest);
    ProxyCore(const ProxyCore&) = delete;
    ProxyCore& operator=(const ProxyCore&) = delete;
    ~ProxyCore();

    qcore::CoreInfoResponse start(const qcore::StartRequest& request);
    qcore::CoreInfoResponse restart(const qcore::StartRequest& request);
    qcore::CoreInfoResponse stop();
    // Stops, writing nothing, once `cancelled` says the client went away.
    qcore::ParseResponse parse(const qcore::ParseRequest& request, const CancelCheck& cancelled = {});
    // The directories Parse may read and write in from now on: those given at set-up. A core never set up (in-process
    // or stand-alone, serving its own user alone) takes any path.
    void confineParse(const std::vector<std::string>& directories) { parseDirectories_.allow(directories); }
    qcore::CoreInfoResponse changeOptions(const std::string& optionsJson);
    qcommon::Response selectOutbound(const std::string& groupTag, const std::string& outboundTag);
    // Tests every outbound of the group (the empty tag: the selector group), or the one outbound, with that tag;
    // the groups carry the new delays as they come in. Answers once every outbound has its result.
    qcommon::Response urlTest(const std::string& tag);
    void setDelayPlan(DelayPlan plan);
    // Log messages of its own at this rate (0 stops them).
    void setLogRate(std::uint32_t perSecond, std::optional<qcore::LogLevel> level);
    qcore::LANIPResponse lanIp() const;

    // The current state comes first.
    std::shared_ptr<StreamQueue<qcore::CoreInfoResponse>> watchStatus();
    // The current groups come first; the main view puts each group's selected outbound first. A stream is handed the
    // latest groups only: groups published while older ones still wait replace them.
    std::shared_ptr<StreamQueue<GroupListing>> watchGroups(bool mainView);
    std::shared_ptr<StreamQueue<qcore::LogMessage>> watchLogs();
    // The traffic figures now and then each second while started.
    std::shared_ptr<StreamQueue<qcore::SystemInfo>> watchSystemInfo();
    // Traffic figures of the last whole second; nothing unless started.
    std::optional<qcore::SystemInfo> systemInfo();

    void log(qcore::LogLevel level, qcore::LogType type, const std::string& message);
    void emitLog(qcore::LogMessage message);
    void pushStatus(const qcore::CoreInfoResponse& status);
    void endStreams(StreamKind kind, const grpc::Status& status);
    void endAllStreams(const grpc::Status& status);
    void setTiming(const Timing& timing);
    Timing usualTiming() const { return usualTiming_; }
    // Back to a stopped core with no configuration, options, traffic, delay plan or log rate, and the usual timing.
    void reset();

private:
    struct Item {
        // Shared with the group listings on their way to the streams.
        std::shared_ptr<const OutboundEntry> entry;
        std::int32_t delay = 0;
        std::optional<std::chrono::system_clock::time_point> testedAt;
        // Why the engine cannot carry it; nothing when it can.
        std::optional<std::string> refusal;
    };

    // Each runs a whole transition and holds lifecycle_: a stop asked for while the core starts waits for the start.
    // Runs the outbound `kept` when the profile still has it and the engine can carry it.
    qcore::CoreInfoResponse startCycle(const qcore::StartRequest& request, const std::string& kept = {});
    qcore::CoreInfoResponse stopCycle();
    // Publishes the traffic figures each second while started and listened to, and sleeps otherwise.
    void tickSystemInfo(const std::stop_token& stop);
    // Tests the selected outbound after each start and then each interval while started.
    void testSelectedEach(const std::stop_token& stop);
    // The engine ended by itself: called on the engine's thread, which the run's teardown waits for, so the core
    // only takes note and wakes endWatcher_.
    void engineEnded(const std::string& reason);
    // Tears down the run whose engine ended, so nothing of it (the mixed port) goes on serving, then stops the core
    // and says why.
    void tearDownEnded(const std::stop_token& stop);
    void setStateLocked(qcore::CoreStates state, qcore::MessageType type = qcore::EMPTY,
                        const std::string& message = {});
    qcore::CoreInfoResponse answerLocked(qcore::MessageType type = qcore::EMPTY, const std::string& message = {}) const;
    GroupListing listingLocked(bool mainView) const;
    void publishGroupsLocked();
    std::string bestTagLocked() const;
    // The configuration the core would run: the profile's outbounds, the groups and what the options ask for.
    std::string fullConfig(const nlohmann::ordered_json& config, const std::vector<OutboundEntry>& proxies) const;

    std::mutex lifecycle_;
    mutable std::mutex mutex_;
    std::condition_variable_any stateChanged_;
    const Timing usualTiming_;
    Timing timing_;
    qcore::CoreStates state_ = qcore::STOPPED;
    std::vector<Item> items_;
    std::string selected_;
    std::string profileName_;
    // The configuration of the last start.
    std::string configPath_;
    nlohmann::json options_ = nlohmann::json::object();

    Broadcast<qcore::CoreInfoResponse> status_;
    Broadcast<GroupListing> outbounds_{true};
    Broadcast<GroupListing> mainOutbounds_{true};
    Broadcast<qcore::LogMessage> logs_;
    Broadcast<qcore::SystemInfo> systemInfo_;
    // The traffic figures every stream shows, serialized, as the tick sent them or a first stream began with them;
    // empty when the streams show different ones.
    std::string systemInfoSent_;
    DelayPlan delayPlan_;
    PathConfinement parseDirectories_;
    // After the broadcasts: its threads report to them until it is gone.
    std::unique_ptr<Engine> engine_;
    // Last: its thread writes to the log broadcast until it is gone.
    LogEmitter logEmitter_{[this](qcore::LogMessage message) { emitLog(std::move(message)); }};
    // Counts the starts, so the test loop sees a restart it slept through.
    std::uint64_t starts_ = 0;
    // An end of the engine not yet torn down: the start whose run ended, and why.
    struct Ended {
        std::uint64_t start = 0;
        std::string reason;
    };
    std::optional<Ended> ended_;
    std::jthread systemInfoTicker_{[this](const std::stop_token& stop) { tickSystemInfo(stop); }};
    std::jthread selectedTester_;
    std::jthread endWatcher_{[this](const std::stop_token& stop) { tearDownEnded(stop); }};
};

} // namespace zelno::corelib
