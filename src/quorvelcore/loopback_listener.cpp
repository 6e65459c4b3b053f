/*
 * Finds the user behind a loopback port, either by looking up the listener alone or by connecting
 * and looking up the end that accepted. The probe connects, sends an HTTP/2 opening and waits for
 * bytes before it asks for the owner. Its two waits share one deadline, so together they stay
 * within the limit.
 */
#include "quorvelcore/loopback_listener.h"

#include "platform/linux/socket_owners.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelno {

namespace {

sockaddr_in loopbackAt(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The HTTP/2 client preface and an empty SETTINGS frame: a gRPC server answers it with its own settings.
constexpr char kHttp2Opening[] = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n\x00\x00\x00\x04\x00\x00\x00\x00\x00";

// The time left is worked out anew on each round, so a signal that interrupts poll() cannot
// stretch the wait. Less than one millisecond left rounds down to 0 and counts as over.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, int(left.count()));
        if (ready > 0)
            return (watched.revents & events) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

std::optional<uint> loopbackListenerOwner(quint16 port) {
    return SocketOwners().ofListener(loopbackAt(port));
}

std::optional<uint> loopbackServerOwner(quint16 port, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    std::optional<uint> owner;
    const sockaddr_in server = loopbackAt(port);
    sockaddr_in client{};
    socklen_t length = sizeof(client);
    const bool connecting =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) == 0 || errno == EINPROGRESS;
    int error = 0;
    socklen_t errorLength = sizeof(error);
    // A non-blocking connect reports its outcome through SO_ERROR once the socket is writable. The
    // `- 1` drops the literal's closing NUL but keeps the frame's own zeros.
    if (connecting && waitFor(fd, POLLOUT, deadline) &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error == 0 &&
        ::send(fd, kHttp2Opening, sizeof(kHttp2Opening) - 1, MSG_NOSIGNAL) == ssize_t(sizeof(kHttp2Opening) - 1) &&
        waitFor(fd, POLLIN, deadline) && ::getsockname(fd, reinterpret_cast<sockaddr*>(&client), &length) == 0) {
        // Bytes came back, so a program accepted the connection: its end of it now carries its owner.
        owner = SocketOwners().ofConnected(server, client);
    }
    ::close(fd);
    return owner;
}

} // namespace zelno
