// The mixed port's public face: opening its listener, the limits the descriptor limit allows, holding and resuming
// the engine, and the two threads that serve it.
#include "mixed_port.h"

#include "mixed_port_acceptor.h"
#include "mixed_port_loop.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelno::corelib {

using namespace mixed;

MixedPort::Limits MixedPort::limitsFor(rlim_t descriptors) {
    const rlim_t room = descriptors > 2 * kReservedDescriptors ? descriptors - kReservedDescriptors : descriptors / 2;
    const auto connections = std::clamp<rlim_t>(room / kDescriptorsPerConnection, 16, kMaxConnections);
    const auto perClient = std::max<std::size_t>(connections / 4, 8);
    return {.connections = connections,
            .perClient = perClient,
            .others = std::max<std::size_t>(connections / 2, perClient)};
}

void MixedPort::raiseDescriptorLimit() {
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) != 0) {
        return;
    }
    const auto wanted =
        std::min<rlim_t>(descriptors.rlim_max, kMaxConnections * kDescriptorsPerConnection + kReservedDescriptors);
    if (descriptors.rlim_cur < wanted) {
        descriptors.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &descriptors);
    }
}

std::expected<std::unique_ptr<MixedPort>, std::string> MixedPort::open(const std::string& address, std::uint16_t port,
                                                                       Inbounds inbounds, std::optional<Login> login,
                                                                       bool announceClient) {
    const auto refuse = [&](const std::string& why) {
        return std::unexpected("cannot listen on " + address + ":" + std::to_string(port) + ": " + why);
    };
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1) {
        return refuse("no IPv4 address");
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    // Taken over by each accepted client; clients from the LAN keep the system's choice.
    if (isLoopback(bound)) {
        plainCongestionControl(fd);
    }
    // A browser's burst of connections waits in the queue rather than for its connects to be tried again.
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&bound), sizeof(bound)) != 0 ||
        listen(fd, SOMAXCONN) != 0) {
        const std::string why = std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return refuse(why);
    }
    socklen_t length = sizeof(bound);
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        const std::string why = std::strerror(errno);
        close(fd);
        return refuse(why);
    }
    std::unique_ptr<MixedPort> opened(
        new MixedPort(fd, wake, ntohs(bound.sin_port), std::move(inbounds), std::move(login), announceClient));
    // Every descriptor the threads serve with is made before they run: one a thread made as it began could find the
    // process out of descriptors by then (under a flood), and the port would listen without serving.
    if (const int error = opened->acceptor_->error() != 0 ? opened->acceptor_->error() : opened->loop_->error();
        error != 0) {
        return refuse(std::strerror(error));
    }
    opened->thread_ = std::jthread([port = opened.get()] { port->loop_->run(); });
    opened->acceptorThread_ = std::jthread([port = opened.get()] { port->acceptor_->run(); });
    // Named for their work, not after the thread that opened the port.
    pthread_setname_np(opened->thread_.native_handle(), "mixed-relay");
    pthread_setname_np(opened->acceptorThread_.native_handle(), "mixed-accept");
    return opened;
}

MixedPort::MixedPort(int listener, int wake, std::uint16_t port, Inbounds inbounds, std::optional<Login> login,
                     bool announceClient)
    : listener_(listener)
    , wake_(wake)
    , port_(port)
    , engine_{.inbounds = std::move(inbounds), .held = false} {
    acceptor_ = std::make_unique<Acceptor>(listener);
    loop_ = std::make_unique<Loop>(*this, *acceptor_, std::move(login), announceClient);
}

MixedPort::~MixedPort() {
    // A port refused as it opened never started its threads.
    if (acceptorThread_.joinable()) {
        acceptor_->stop();
        acceptorThread_.join();
    }
    closing_ = true;
    const std::uint64_t one = 1;
    // An eventfd takes a write until its count nears 2^64.
    [[maybe_unused]] const auto woken = write(wake_, &one, sizeof(one));
    if (thread_.joinable()) {
        thread_.join();
    }
    loop_.reset();
    acceptor_.reset();
    close(listener_);
    close(wake_);
}

void MixedPort::hold() {
    std::lock_guard lock(engineMutex_);
    engine_.held = true;
}

void MixedPort::resume(Inbounds inbounds) {
    {
        std::lock_guard lock(engineMutex_);
        engine_ = {.inbounds = std::move(inbounds), .held = false};
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto woken = write(wake_, &one, sizeof(one));
}

MixedPort::Engine MixedPort::engine() const {
    std::lock_guard lock(engineMutex_);
    return engine_;
}

} // namespace zelno::corelib
