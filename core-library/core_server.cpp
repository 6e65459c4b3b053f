/*
 * Runs a gRPC server on a loopback address but accepts the connections itself, so that it can
 * check which user owns each one. Starting goes from the address check to the listening socket,
 * the gRPC server, the stream queue and last the accepting thread, which passes the connections of
 * its own user to gRPC. The destructor goes the other way: it stops that thread through an
 * eventfd, ends the streams, shuts gRPC down and only then drops the queue. A service registered
 * beforehand is served beside the built-in ones.
 */
#include "core_server.h"

#include "platform/linux/socket_owners.h"
#include "simulated_engine.h"
#include "v2ray_engine.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/server_posix.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelno::corelib {
namespace {

constexpr std::chrono::milliseconds kShutdownGrace{500};
// How long accepting pauses when the process is out of descriptors, instead of spinning on the waiting connection.
constexpr std::chrono::milliseconds kAcceptBackoff{100};
// The most connections taken from the queue before the signal to stop is looked at again.
constexpr std::size_t kAcceptBatch = 512;

// A static inside a function is made on first use, so another source file can store a maker during
// its own static initialization, whichever file is initialized first.
CoreServer::ExtraService& extraServiceMaker() {
    static CoreServer::ExtraService make;
    return make;
}

std::unique_ptr<Engine> makeEngine(EngineKind kind) {
    if (kind == EngineKind::Simulated) {
        return std::make_unique<SimulatedEngine>();
    }
    return std::make_unique<V2rayEngine>(translateEngineConfig);
}

// Takes plain digits only, with one spelling for each number: with max 255, "0" and "80" pass,
// while "", "+1", "08", "1x" and "256" give nothing. A number too large for unsigned is caught by
// the from_chars error.
std::optional<unsigned> decimal(std::string_view text, unsigned max) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max ||
        (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    return value;
}

// A non-blocking socket listening on a checked loopback address; port 0 picks a free port. No SO_REUSEPORT, so a
// second server on a taken port fails instead of sharing it.
int listenOn(const std::string& address) {
    // Relies on checkListenAddress having passed the text: std::stoi throws on a port that is no
    // number.
    const auto colon = address.rfind(':');
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(static_cast<std::uint16_t>(std::stoi(address.substr(colon + 1))));
    if (inet_pton(AF_INET, address.substr(0, colon).c_str(), &socketAddress.sin_addr) != 1) {
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress)) != 0 ||
        listen(fd, SOMAXCONN) != 0) {
        // The descriptor is not yet owned by anything, so a failure after socket() has to close it
        // here.
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// Gives the remote end when `peer` is set, else the local one; the port and address stay in
// network byte order. A failed query and an address that is not IPv4 both give nothing.
std::optional<sockaddr_in> addressOf(int fd, bool peer) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    const int got = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                         : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (got != 0 || address.sin_family != AF_INET) {
        return std::nullopt;
    }
    return address;
}

} // namespace

std::optional<std::string> CoreServer::checkListenAddress(std::string_view address, bool allowAnyPort) {
    const auto colon = address.rfind(':');
    const auto refusal = "listen address \"" + std::string(address) + "\" is no IPv4 loopback address with a port";
    if (colon == std::string_view::npos) {
        return refusal;
    }
    const auto port = decimal(address.substr(colon + 1), 65535);
    if (!port || (*port == 0 && !allowAnyPort)) {
        return refusal;
    }
    auto host = address.substr(0, colon);
    // Cuts one octet off the front in each round; the fourth takes all that is left. "127.1" fails
    // in the second round for want of a dot, and "127.0.0.1.5" in the fourth, where "1.5" is no
    // decimal.
    for (int octet = 0; octet < 4; ++octet) {
        const auto dot = octet < 3 ? host.find('.') : host.size();
        if (dot == std::string_view::npos) {
            return refusal;
        }
        const auto value = decimal(host.substr(0, dot), 255);
        if (!value || (octet == 0 && *value != 127)) {
            return refusal;
        }
        host = octet < 3 ? host.substr(dot + 1) : std::string_view();
    }
    return std::nullopt;
}

std::expected<EngineKind, std::string> CoreServer::engineFromEnvironment() {
    const char* chosen = std::getenv("QUORVEL_CORE_ENGINE");
    // An unset variable gives a null pointer, which a string_view must not be built from; it then
    // counts as empty and picks v2ray.
    const std::string_view name = chosen != nullptr ? chosen : "";
    if (name.empty() || name == "v2ray") {
        return EngineKind::V2ray;
    }
    if (name == "simulated") {
        return EngineKind::Simulated;
    }
    return std::unexpected("unknown engine \"" + std::string(name) + "\"");
}

// The services take references to core_, script_ and received_, so those members must stay
// declared before them: they are built first and destroyed last. The extra service is made here,
// so a maker registered later does not reach this server.
CoreServer::CoreServer(EngineKind engine)
    : core_(makeEngine(engine), engine == EngineKind::Simulated ? ProxyCore::kSimulatedTiming : ProxyCore::Timing{},
            engine == EngineKind::Simulated ? ProxyCore::SelectedTest::OnRequest : ProxyCore::SelectedTest::AfterStart)
    , coreService_(core_, script_, received_)
    , helloService_(script_, received_)
    , extraService_(extraServiceMaker() ? extraServiceMaker()(core_, script_, received_) : nullptr) {}

// Holds a single maker: a second call replaces the first.
void CoreServer::serveAlso(ExtraService make) {
    extraServiceMaker() = std::move(make);
}

std::expected<std::unique_ptr<CoreServer>, std::string> CoreServer::start(const std::string& address,
                                                                          EngineKind engine) {
    if (auto refusal = checkListenAddress(address, true)) {
        return std::unexpected(std::move(*refusal));
    }
    // From here on the destructor cleans up: each early return below closes and shuts down just
    // what has been opened so far.
    std::unique_ptr<CoreServer> server(new CoreServer(engine));
    // The server accepts its connections itself: gRPC's own listener would take any user's.
    server->listener_ = listenOn(address);
    // Asks the socket for its address because with port 0 the kernel has chosen the port only at
    // bind.
    const auto bound = server->listener_ >= 0 ? addressOf(server->listener_, false) : std::nullopt;
    if (!bound) {
        return std::unexpected("cannot listen on " + address);
    }
    // No listening port is added to the builder: connections reach gRPC only through
    // acceptConnections.
    grpc::ServerBuilder builder;
    builder.SetMaxReceiveMessageSize(kMaxMessageBytes);
    builder.SetMaxSendMessageSize(kMaxMessageBytes);
    // Its clients are on this machine: bandwidth probes would only wake both sides while a stream delivers.
    builder.AddChannelArgument(GRPC_ARG_HTTP2_BDP_PROBE, 0);
    builder.RegisterService(&server->coreService_);
    builder.RegisterService(&server->helloService_);
    if (server->extraService_) {
        builder.RegisterService(server->extraService_.get());
    }
    // gRPC takes completion queues only before BuildAndStart. The stream methods are then set
    // waiting on this one before the accepting thread lets the first client in.
    auto streams = builder.AddCompletionQueue();
    server->server_ = builder.BuildAndStart();
    if (server->server_) {
        server->streams_ = std::make_unique<ServingQueue>(std::move(streams));
        server->coreService_.serveStreams(*server->streams_);
    }
    server->stop_ = eventfd(0, EFD_CLOEXEC);
    if (!server->server_ || server->stop_ < 0) {
        return std::unexpected("cannot serve on " + address);
    }
    server->address_ = address.substr(0, address.rfind(':') + 1) + std::to_string(ntohs(bound->sin_port));
    // The raw pointer stays valid when the unique_ptr is moved out, and the destructor joins the
    // thread before the object goes.
    server->acceptor_ = std::thread([raw = server.get()] { raw->acceptConnections(); });
    return server;
}

void CoreServer::acceptConnections() {
    SocketOwners owners;
    for (;;) {
        pollfd waits[] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
        // Waits without a timeout, so only a connection, the stop event or a signal wakes it.
        // After a signal revents is still 0 and the non-blocking accept below finds nothing or a
        // connection that has just come in.
        if (poll(waits, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (waits[1].revents != 0) {
            return;
        }
        // Every waiting connection at once, each client's owner asked of the kernel for its one socket: a flood of
        // another user's connections costs a question each, never a walk over every socket of the machine.
        for (std::size_t taken = 0; taken < kAcceptBatch; ++taken) {
            const int connection = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (connection < 0) {
                // The waiting connection stays in the queue, so poll would return at once again;
                // the pause gives descriptors time to come free.
                if (errno == EMFILE || errno == ENFILE) {
                    std::this_thread::sleep_for(kAcceptBackoff);
                }
                break;
            }
            const auto peer = addressOf(connection, true);
            const auto local = addressOf(connection, false);
            // Closes in doubt too: a connection with an end that cannot be read is refused like
            // that of another user.
            if (!peer || !local || owners.ofConnected(*peer, *local) != geteuid()) {
                close(connection);
                continue;
            }
            const int on = 1;
            setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            // gRPC owns the descriptor from here on, so this thread must not close it.
            grpc::AddInsecureChannelFromFd(server_.get(), connection);
        }
    }
}

CoreServer::~CoreServer() {
    // The thread uses the listener, the eventfd and the gRPC server, so it has to be gone before
    // any of them is. It is not joinable when start failed before creating it.
    if (acceptor_.joinable()) {
        const std::uint64_t once = 1;
        [[maybe_unused]] const auto written = write(stop_, &once, sizeof(once));
        acceptor_.join();
    }
    for (const int fd : {listener_, stop_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    // Ends the open streams with a status of its own first, as they would otherwise last until the
    // shutdown deadline cancels them.
    core_.endAllStreams(grpc::Status(grpc::StatusCode::UNAVAILABLE, "core is shutting down"));
    if (server_) {
        // Calls still running after the 500 ms are cancelled; Wait then returns once all have
        // finished.
        server_->Shutdown(std::chrono::system_clock::now() + kShutdownGrace);
        server_->Wait();
    }
    // Once the server is down, as gRPC requires of a queue that served it.
    streams_.reset();
}

// Does not wait for a connection: a gRPC channel connects when first used, so an address nobody
// serves shows only in the first call's status.
std::unique_ptr<qstandin::Control::Stub> CoreServer::controlAt(const std::string& address) {
    return qstandin::Control::NewStub(grpc::CreateChannel(address, grpc::InsecureChannelCredentials()));
}

std::uint16_t CoreServer::freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    std::uint16_t port = 0;
    // Binding to port 0 makes the kernel pick a free port, which getsockname reads back. The
    // socket is closed before returning so that the caller can bind the port; any failure returns
    // 0.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

} // namespace zelno::corelib
