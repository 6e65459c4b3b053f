#pragma once

#include "call_script.h"
#include "core_service.h"
#include "hello_service.h"
#include "proxy_core.h"
#include "received_calls.h"
#include "test_control.grpc.pb.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <grpcpp/server.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zelno::corelib {

// What carries the traffic: v2ray for the app, the simulation for tests that need no real proxy.
enum class EngineKind { V2ray, Simulated };

// The core serving qcore.Core and hello.Hello on one loopback address; in a process that links the test-only control
// service, qstandin.Control too. Tests start one in-process with start("127.0.0.1:0", kind) and drive it through
// control().
class CoreServer final {
public:
    // Makes a service over the core's parts, served beside the core's own.
    using ExtraService = std::function<std::unique_ptr<grpc::Service>(ProxyCore&, CallScript&, ReceivedCalls&)>;
    // Every server started from now on also serves what `make` makes. The control service calls this from its own
    // library, which only the tests and the stand-alone test core link, so the core the app loads never serves it.
    static void serveAlso(ExtraService make);

    // The engine a process's core runs: v2ray unless QUORVEL_CORE_ENGINE says "simulated" (or "v2ray"); else why not.
    static std::expected<EngineKind, std::string> engineFromEnvironment();

    // Largest message either way: the group listing of a profile with 100,000 outbounds of 100-character tags.
    static constexpr int kMaxMessageBytes = 64 * 1024 * 1024;

    // Nothing when the address is an IPv4 loopback address with a port (0 only when allowed), else why not.
    static std::optional<std::string> checkListenAddress(std::string_view address, bool allowAnyPort);
    // Serves until destroyed; port 0 picks a free port, which address() then names.
    static std::expected<std::unique_ptr<CoreServer>, std::string> start(const std::string& address, EngineKind engine);
    static std::unique_ptr<qstandin::Control::Stub> controlAt(const std::string& address);
    // A loopback port that was free a moment ago, for code that needs the port before it listens.
    static std::uint16_t freeLoopbackPort();

    CoreServer(const CoreServer&) = delete;
    CoreServer& operator=(const CoreServer&) = delete;
    ~CoreServer();

    const std::string& address() const { return address_; }
    std::unique_ptr<qstandin::Control::Stub> control() const { return controlAt(address_); }
    void recordSetup(const qstandin::SetupRecord& setup) { received_.recordSetup(setup); }
    // The directories Parse may read and write in.
    void confineParse(const std::vector<std::string>& directories) { core_.confineParse(directories); }
    // How long a start takes from now on; the other timings keep their defaults.
    void setStartTime(std::chrono::milliseconds start) {
        auto timing = core_.usualTiming();
        timing.start = start;
        core_.setTiming(timing);
    }

private:
    explicit CoreServer(EngineKind engine);

    // Hands each connection of this process's own user to gRPC and closes any other user's at once, so another
    // user's client reaches no method: its calls fail with UNAVAILABLE.
    void acceptConnections();

    ProxyCore core_;
    CallScript script_;
    ReceivedCalls received_;
    CoreService coreService_;
    HelloService helloService_;
    std::unique_ptr<grpc::Service> extraService_;
    std::unique_ptr<grpc::Server> server_;
    std::unique_ptr<ServingQueue> streams_;
    std::string address_;
    int listener_ = -1;
    // Written once to end the accepting thread.
    int stop_ = -1;
    std::thread acceptor_;
};

} // namespace zelno::corelib
