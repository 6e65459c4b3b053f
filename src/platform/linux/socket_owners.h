#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <sys/types.h>

namespace zelno {

// The users who own loopback sockets, asked of the kernel's socket diagnostics one socket at a time: the kernel looks
// up the one socket meant, where reading its socket tables makes it walk every socket of the machine. Each answer is
// matched to its question: one that came too late for an earlier question must not name the owner of the next. One
// object serves one thread at a time.
class SocketOwners final {
public:
    SocketOwners();
    SocketOwners(const SocketOwners&) = delete;
    SocketOwners& operator=(const SocketOwners&) = delete;
    ~SocketOwners();

    // The owner of the TCP socket at `peer` connected to this process's at `local`, or of the UDP socket at `peer`
    // that sends to this process's at `local`; none when it cannot tell: the socket is gone, or its program closed it
    // (finishing its close, or in TIME_WAIT), when no user holds it and the kernel may name root.
    std::optional<uid_t> of(std::uint8_t protocol, const sockaddr_in& peer, const sockaddr_in& local);

    // The owner of the established TCP socket at `end` connected to `far`, IPv4 or a dual-stack IPv6 one; none when
    // there is none or it is closing: a socket its program closed no longer names that program's user.
    std::optional<uid_t> ofConnected(const sockaddr_in& end, const sockaddr_in& far);

    // The owner of the listener the kernel hands TCP connections to `address` to, whether it listens on that address
    // or on any address, IPv4 or IPv6 (also in the IPv4-mapped forms). Listeners share a port only when they belong to
    // one user, so it speaks for all of them. None when nothing listens there.
    std::optional<uid_t> ofListener(const sockaddr_in& address);

    // The TCP socket listening at `at` itself: its owner and its inode; none when no socket listens there.
    struct Listener {
        uid_t owner = 0;
        ino_t inode = 0;
    };
    std::optional<Listener> listenerAt(const sockaddr_in& at);

    // The UDP socket at `peer` that takes what this process's at `local` sends it: its owner, and the kernel's lasting
    // name for it, which a socket bound there once it is gone does not share; none when no socket is there.
    struct UdpSocket {
        uid_t owner = 0;
        std::uint64_t cookie = 0;
    };
    std::optional<UdpSocket> udpSocketAt(const sockaddr_in& peer, const sockaddr_in& local);

private:
    // What the kernel knows of one socket: where it is (a dual-stack socket's address in the IPv4 form it stands
    // for), its state, owner, inode (0 once no program holds it) and cookie.
    struct Found {
        sockaddr_in at{};
        std::uint8_t state = 0;
        uid_t owner = 0;
        ino_t inode = 0;
        std::uint64_t cookie = 0;
    };
    // The TCP socket at `source` that a segment from `destination` would reach, or the UDP socket at `destination`
    // that a datagram from `source` would reach.
    std::optional<Found> ask(std::uint8_t protocol, const sockaddr_in& source, const sockaddr_in& destination);
    // The socket in the listening state that takes TCP connections to `address`.
    std::optional<Found> listenerFor(const sockaddr_in& address);

    int fd_;
    std::uint32_t sequence_ = 0;
};

} // namespace zelno
