/*
 * Hosts a gRPC server on an IPv4 loopback address whose three services work on one shared core,
 * script_ and received_. start() checks the address, builds the object with the chosen engine,
 * registers the services and then lets gRPC bind, so the stored address carries the port really in
 * use. Destruction runs the other way: open streams are ended first, then the server is shut down
 * and waited for. The remaining functions help callers choose an engine, find a port and reach the
 * control service.
 */
#include "standin_server.h"

#include "simulated_engine.h"
#include "v2ray_engine.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstdlib>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server_builder.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelno::standin {
namespace {

// How long calls still running at shutdown may take before gRPC cancels them.
constexpr std::chrono::milliseconds kShutdownGrace{500};

std::unique_ptr<Engine> makeEngine(EngineKind kind) {
    if (kind == EngineKind::Simulated) {
        return std::make_unique<SimulatedEngine>();
    }
    return std::make_unique<V2rayEngine>(translateEngineConfig);
}

// Accepts plain digits only, with the whole text consumed: "443" gives 443, while "", "+1", "80x"
// and "080" give nothing. A number too big for unsigned fails in from_chars, a smaller one above
// max in the last comparison.
std::optional<unsigned> decimal(std::string_view text, unsigned max) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max ||
        (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Returns nothing when the address is acceptable and the refusal text otherwise, so a set result
// means failure.
std::optional<std::string> StandinServer::checkListenAddress(std::string_view address, bool allowAnyPort) {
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
    // The first three octets end at a dot and the fourth takes all that is left. In "127.0.0.1.5"
    // the last piece is "1.5", which decimal refuses. Any 127.x.x.x address passes; a name such as
    // "localhost" does not.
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

std::expected<EngineKind, std::string> StandinServer::engineFromEnvironment() {
    const char* chosen = std::getenv("QSTANDIN_ENGINE");
    // getenv gives null for an unset variable, which a string_view must not be built from; unset
    // and empty both select V2ray.
    const std::string_view name = chosen != nullptr ? chosen : "";
    if (name.empty() || name == "v2ray") {
        return EngineKind::V2ray;
    }
    if (name == "simulated") {
        return EngineKind::Simulated;
    }
    return std::unexpected("unknown engine \"" + std::string(name) + "\"");
}

StandinServer::StandinServer(EngineKind engine)
    : core_(makeEngine(engine), engine == EngineKind::Simulated ? ProxyCore::kSimulatedTiming : ProxyCore::Timing{})
    , coreService_(core_, script_, received_)
    , helloService_(script_, received_)
    , controlService_(core_, script_, received_) {}

std::expected<std::unique_ptr<StandinServer>, std::string> StandinServer::start(const std::string& address,
                                                                                EngineKind engine) {
    // Port 0 is allowed here because the system then picks a free port, which is read back below.
    if (auto refusal = checkListenAddress(address, true)) {
        return std::unexpected(std::move(*refusal));
    }
    std::unique_ptr<StandinServer> server(new StandinServer(engine));
    grpc::ServerBuilder builder;
    // Without this a second server could share the port and the clash would go unnoticed.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    builder.SetMaxReceiveMessageSize(kMaxMessageBytes);
    builder.SetMaxSendMessageSize(kMaxMessageBytes);
    int port = 0;
    // gRPC fills in port during BuildAndStart, not here; it stays 0 when the binding fails.
    builder.AddListeningPort(address, grpc::InsecureServerCredentials(), &port);
    builder.RegisterService(&server->coreService_);
    builder.RegisterService(&server->helloService_);
    builder.RegisterService(&server->controlService_);
    server->server_ = builder.BuildAndStart();
    if (!server->server_ || port == 0) {
        return std::unexpected("cannot listen on " + address);
    }
    server->address_ = address.substr(0, address.rfind(':') + 1) + std::to_string(port);
    return server;
}

StandinServer::~StandinServer() {
    // Streams that stay open would hold Shutdown until its deadline, so they are ended first.
    // server_ is null when start() could not listen.
    core_.endAllStreams(grpc::Status(grpc::StatusCode::UNAVAILABLE, "core is shutting down"));
    if (server_) {
        server_->Shutdown(std::chrono::system_clock::now() + kShutdownGrace);
        server_->Wait();
    }
}

std::unique_ptr<qstandin::Control::Stub> StandinServer::controlAt(const std::string& address) {
    // The channel connects lazily, so a stub comes back even if nothing listens there; the first
    // call shows it.
    return qstandin::Control::NewStub(grpc::CreateChannel(address, grpc::InsecureChannelCredentials()));
}

// Binds to port 0 so that the system picks a port, then closes the socket. The port is not
// reserved after the return, and 0 means that none was found.
std::uint16_t StandinServer::freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    std::uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

} // namespace zelno::standin
