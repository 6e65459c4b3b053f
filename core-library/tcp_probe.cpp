/*
 * Times a TCP handshake to a host, trying its resolved addresses in turn until one accepts. One
 * deadline, set before the name lookup, covers all attempts, though it cannot interrupt the lookup
 * itself. Each attempt's socket is closed when the attempt ends, and no data is sent over it.
 */
#include "tcp_probe.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelno::corelib {
namespace {

using Clock = std::chrono::steady_clock;

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

class Socket final {
public:
    explicit Socket(int fd)
        : fd_(fd) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

bool connectWithin(const addrinfo& address, Clock::time_point deadline) {
    Socket socket(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
    if (socket.fd() < 0) {
        return false;
    }
    if (::connect(socket.fd(), address.ai_addr, address.ai_addrlen) == 0) {
        return true;
    }
    // A non-blocking connect reports EINPROGRESS while the handshake goes on; other errors end
    // this attempt.
    if (errno != EINPROGRESS) {
        return false;
    }
    pollfd waiting{socket.fd(), POLLOUT, 0};
    for (;;) {
        // Worked out anew each round, so a signal that interrupts poll does not extend the wait.
        // Less than a millisecond left rounds to 0 and fails; a negative value must not reach
        // poll, which would wait forever.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            break;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
    // The socket also becomes ready when the connect fails, so only SO_ERROR tells the outcome.
    int error = 0;
    socklen_t length = sizeof(error);
    return getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

} // namespace

std::optional<std::chrono::microseconds> measureTcpConnect(const std::string& host, std::uint32_t port,
                                                           std::chrono::milliseconds timeout) {
    if (host.empty() || port == 0 || port > 65535) {
        return std::nullopt;
    }
    const auto deadline = Clock::now() + timeout;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return std::nullopt;
    }
    const std::unique_ptr<addrinfo, AddressListDeleter> addresses(found);
    for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
        // Restarted for each address: if the first fails after 200 ms and the second accepts in 30
        // ms, the result is about 30 ms.
        const auto begin = Clock::now();
        if (begin >= deadline) {
            break;
        }
        if (connectWithin(*address, deadline)) {
            return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin);
        }
    }
    return std::nullopt;
}

} // namespace zelno::corelib
