#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <sys/types.h>

namespace zelno::corelib {

// The users who own the far ends of loopback sockets, asked of the kernel's socket diagnostics one socket at a time.
// Each answer is matched to its question: one that came too late for an earlier question must not name the owner of
// the next.
class SocketOwners final {
public:
    SocketOwners();
    SocketOwners(const SocketOwners&) = delete;
    SocketOwners& operator=(const SocketOwners&) = delete;
    ~SocketOwners();

    // The owner of the TCP socket at `peer` connected to this process's at `local`, or of the UDP socket at `peer`
    // that sends to this process's at `local`; none when it cannot tell (the socket is gone).
    std::optional<uid_t> of(std::uint8_t protocol, const sockaddr_in& peer, const sockaddr_in& local);

    // The TCP socket listening at `at`: its owner and its inode; none when no socket listens there.
    struct Listener {
        uid_t owner = 0;
        ino_t inode = 0;
    };
    std::optional<Listener> listenerAt(const sockaddr_in& at);

private:
    // What the kernel knows of the socket a segment from `source` to `destination` would reach (TCP), or of the one
    // at `source` that sends to `destination` (UDP).
    struct Found {
        sockaddr_in at{};
        std::uint8_t state = 0;
        uid_t owner = 0;
        ino_t inode = 0;
    };
    std::optional<Found> ask(std::uint8_t protocol, const sockaddr_in& source, const sockaddr_in& destination);

    int fd_;
    std::uint32_t sequence_ = 0;
};

} // namespace zelno::corelib
