#include "mixed_port.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zelno::corelib {
namespace {

// How often the relays look whether they are to end.
constexpr int kStopCheckMs = 200;
// A client that sends nothing for this long is dropped before it is handed on.
constexpr int kFirstByteMs = 30'000;
constexpr std::size_t kBuffer = 64 * 1024;

int connectLoopback(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Waits for the first byte, checking for the stop now and then; nothing when the client is gone or silent.
std::optional<unsigned char> firstByte(int client, const std::stop_token& stop) {
    for (int waited = 0; waited < kFirstByteMs && !stop.stop_requested(); waited += kStopCheckMs) {
        pollfd watched{client, POLLIN, 0};
        if (poll(&watched, 1, kStopCheckMs) > 0) {
            unsigned char byte = 0;
            if (recv(client, &byte, 1, MSG_PEEK) == 1) {
                return byte;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// One direction of a relay.
struct Direction {
    int from;
    int to;
    bool ended = false;
};

// Sends all the bytes unless the peer fails or the relay is to end.
bool sendAll(int to, const char* bytes, std::size_t size, const std::stop_token& stop) {
    std::size_t sent = 0;
    while (sent < size) {
        const auto n = send(to, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR) || stop.stop_requested()) {
            return false;
        }
    }
    return true;
}

} // namespace

std::expected<std::unique_ptr<MixedPort>, std::string>
MixedPort::open(const std::string& address, std::uint16_t port, std::uint16_t socksPort, std::uint16_t httpPort) {
    const auto refuse = [&](const std::string& why) {
        return std::unexpected("cannot listen on " + address + ":" + std::to_string(port) + ": " + why);
    };
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1) {
        return refuse("no IPv4 address");
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&bound), sizeof(bound)) != 0 || listen(fd, 128) != 0) {
        const std::string why = std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return refuse(why);
    }
    socklen_t length = sizeof(bound);
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    return std::unique_ptr<MixedPort>(new MixedPort(fd, ntohs(bound.sin_port), socksPort, httpPort));
}

MixedPort::MixedPort(int listener, std::uint16_t port, std::uint16_t socksPort, std::uint16_t httpPort)
    : listener_(listener)
    , port_(port)
    , socksPort_(socksPort)
    , httpPort_(httpPort)
    , acceptor_([this](std::stop_token stop) { accept(stop); }) {}

MixedPort::~MixedPort() {
    acceptor_.request_stop();
    acceptor_.join();
    close(listener_);
    std::list<std::jthread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    // Joined outside the lock: a relay that ends takes it to mark itself finished.
    for (auto& connection : connections) {
        connection.request_stop();
    }
}

void MixedPort::accept(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        pollfd watched{listener_, POLLIN, 0};
        if (poll(&watched, 1, kStopCheckMs) <= 0) {
            continue;
        }
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        std::lock_guard lock(mutex_);
        std::erase_if(connections_,
                      [](const std::jthread& connection) { return connection.get_stop_token().stop_requested(); });
        connections_.emplace_back([this, client](std::stop_token connectionStop) { relay(client, connectionStop); });
    }
}

void MixedPort::relay(int client, const std::stop_token& stop) {
    const auto first = firstByte(client, stop);
    const int engine = first ? connectLoopback(*first == 0x04 || *first == 0x05 ? socksPort_ : httpPort_) : -1;
    if (engine >= 0) {
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        setsockopt(engine, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        // A send waits at most this long at a time, so a client that reads nothing cannot hold a stop up.
        const timeval sendLimit{.tv_sec = 0, .tv_usec = kStopCheckMs * 1000};
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof(sendLimit));
        setsockopt(engine, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof(sendLimit));
        std::array<Direction, 2> directions{{{client, engine, false}, {engine, client, false}}};
        std::vector<char> buffer(kBuffer);
        while (!stop.stop_requested() && !(directions[0].ended && directions[1].ended)) {
            std::array<pollfd, 2> watched{};
            for (std::size_t i = 0; i < 2; ++i) {
                watched[i] = {directions[i].from, static_cast<short>(directions[i].ended ? 0 : POLLIN), 0};
            }
            if (poll(watched.data(), watched.size(), kStopCheckMs) < 0 && errno != EINTR) {
                break;
            }
            bool failed = false;
            for (std::size_t i = 0; i < 2 && !failed; ++i) {
                auto& direction = directions[i];
                if (direction.ended || watched[i].revents == 0) {
                    continue;
                }
                const auto got = recv(direction.from, buffer.data(), buffer.size(), 0);
                if (got > 0) {
                    failed = !sendAll(direction.to, buffer.data(), static_cast<std::size_t>(got), stop);
                } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                    // Half-close: the other side may still answer.
                    direction.ended = true;
                    shutdown(direction.to, SHUT_WR);
                    if (got < 0) {
                        failed = true;
                    }
                }
            }
            if (failed) {
                break;
            }
        }
        close(engine);
    }
    close(client);
    // Marks this relay finished, so the acceptor drops its thread.
    std::lock_guard lock(mutex_);
    for (auto& connection : connections_) {
        if (connection.get_id() == std::this_thread::get_id()) {
            connection.request_stop();
        }
    }
}

} // namespace zelno::corelib
