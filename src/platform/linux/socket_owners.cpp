// Asks the kernel's socket diagnostics who owns one loopback socket, one question and its matching answer at a time.
#include "platform/linux/socket_owners.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelno {
namespace {

// The kernel numbers the loopback interface 1 in every network namespace. A loopback connection arrives there, so a
// socket bound to that interface takes it as well as one bound to none.
constexpr std::uint32_t kLoopbackInterface = 1;

int openDiagnostics() {
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    // The kernel answers at once; this only bounds a surprise.
    const timeval limit{.tv_sec = 0, .tv_usec = 100'000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    return fd;
}

// Where the socket the kernel described is, in IPv4 form: a dual-stack IPv6 socket holds IPv4 addresses mapped
// (::ffff:a.b.c.d), and "::" takes them all. None for an IPv6 address that stands for no IPv4 one.
std::optional<sockaddr_in> ipv4Form(const inet_diag_msg& found) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = found.id.idiag_sport;
    const auto* words = found.id.idiag_src;
    if (found.idiag_family == AF_INET) {
        at.sin_addr.s_addr = words[0];
        return at;
    }
    const bool any = (words[0] | words[1] | words[2] | words[3]) == 0;
    const bool mapped = words[0] == 0 && words[1] == 0 && words[2] == htonl(0x0000FFFF);
    if (found.idiag_family != AF_INET6 || (!any && !mapped)) {
        return std::nullopt;
    }
    at.sin_addr.s_addr = any ? htonl(INADDR_ANY) : words[3];
    return at;
}

// Whether a socket at `at` is at `address`, or at any address on its port.
bool takes(const sockaddr_in& at, const sockaddr_in& address) {
    return at.sin_port == address.sin_port &&
           (at.sin_addr.s_addr == address.sin_addr.s_addr || at.sin_addr.s_addr == htonl(INADDR_ANY));
}

} // namespace

SocketOwners::SocketOwners()
    : fd_(openDiagnostics()) {}

SocketOwners::~SocketOwners() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

std::optional<uid_t> SocketOwners::of(std::uint8_t protocol, const sockaddr_in& peer, const sockaddr_in& local) {
    const bool tcp = protocol == IPPROTO_TCP;
    const auto found = tcp ? ask(protocol, peer, local) : ask(protocol, local, peer);
    // A UDP socket may be bound to any address.
    if (!found || found->inode == 0 || !takes(found->at, peer)) {
        return std::nullopt;
    }
    return found->owner;
}

std::optional<SocketOwners::UdpSocket> SocketOwners::udpSocketAt(const sockaddr_in& peer, const sockaddr_in& local) {
    const auto found = ask(IPPROTO_UDP, local, peer);
    if (!found || !takes(found->at, peer)) {
        return std::nullopt;
    }
    return UdpSocket{.owner = found->owner, .cookie = found->cookie};
}

std::optional<uid_t> SocketOwners::ofConnected(const sockaddr_in& end, const sockaddr_in& far) {
    const auto found = ask(IPPROTO_TCP, end, far);
    if (!found || found->state != TCP_ESTABLISHED || !takes(found->at, end)) {
        return std::nullopt;
    }
    return found->owner;
}

std::optional<uid_t> SocketOwners::ofListener(const sockaddr_in& address) {
    const auto found = listenerFor(address);
    return found ? std::optional(found->owner) : std::nullopt;
}

std::optional<SocketOwners::Listener> SocketOwners::listenerAt(const sockaddr_in& at) {
    const auto found = listenerFor(at);
    if (!found || found->at.sin_addr.s_addr != at.sin_addr.s_addr) {
        return std::nullopt;
    }
    return Listener{.owner = found->owner, .inode = found->inode};
}

std::optional<SocketOwners::Found> SocketOwners::listenerFor(const sockaddr_in& address) {
    // Asked for a segment from nowhere, the kernel finds no connection and names the socket that would take one.
    const auto found = ask(IPPROTO_TCP, address, sockaddr_in{});
    if (!found || found->state != TCP_LISTEN || !takes(found->at, address)) {
        return std::nullopt;
    }
    return found;
}

std::optional<SocketOwners::Found> SocketOwners::ask(std::uint8_t protocol, const sockaddr_in& source,
                                                     const sockaddr_in& destination) {
    // Opened again after a failure: a process short of descriptors for a moment must not stay unable to ask.
    if (fd_ < 0) {
        fd_ = openDiagnostics();
    }
    if (fd_ < 0) {
        return std::nullopt;
    }
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof(message);
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.header.nlmsg_seq = ++sequence_;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = protocol;
    message.request.idiag_states = ~0U;
    message.request.id.idiag_sport = source.sin_port;
    message.request.id.idiag_dport = destination.sin_port;
    message.request.id.idiag_src[0] = source.sin_addr.s_addr;
    message.request.id.idiag_dst[0] = destination.sin_addr.s_addr;
    message.request.id.idiag_if = kLoopbackInterface;
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(fd_, &message, sizeof(message), 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof(kernel)) !=
        static_cast<ssize_t>(sizeof(message))) {
        return std::nullopt;
    }
    alignas(nlmsghdr) char answer[1024];
    while (true) {
        const auto got = recv(fd_, answer, sizeof(answer), 0);
        if (got < static_cast<ssize_t>(NLMSG_LENGTH(0))) {
            return std::nullopt;
        }
        const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
        if (header->nlmsg_seq != sequence_) {
            continue;
        }
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
            got < static_cast<ssize_t>(NLMSG_LENGTH(sizeof(inet_diag_msg)))) {
            return std::nullopt;
        }
        const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
        const auto at = ipv4Form(*found);
        if (!at) {
            return std::nullopt;
        }
        return Found{.at = *at,
                     .state = found->idiag_state,
                     .owner = found->idiag_uid,
                     .inode = found->idiag_inode,
                     .cookie = found->id.idiag_cookie[0] | std::uint64_t{found->id.idiag_cookie[1]} << 32};
    }
}

} // namespace zelno
