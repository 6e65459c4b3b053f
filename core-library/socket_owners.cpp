// Asks the kernel's socket diagnostics who owns one loopback socket, one question and its matching answer at a time.
#include "socket_owners.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelno::corelib {

SocketOwners::SocketOwners()
    : fd_(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {
    // The kernel answers at once; this only bounds a surprise.
    const timeval limit{.tv_sec = 0, .tv_usec = 100'000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
}

SocketOwners::~SocketOwners() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

std::optional<uid_t> SocketOwners::of(std::uint8_t protocol, const sockaddr_in& peer, const sockaddr_in& local) {
    // TCP looks up the socket that would take a segment from `local` to `peer`; UDP names the ends the other way.
    const bool tcp = protocol == IPPROTO_TCP;
    const auto found = tcp ? ask(protocol, peer, local) : ask(protocol, local, peer);
    // A UDP socket may be bound to any address.
    if (!found || found->at.sin_port != peer.sin_port ||
        (found->at.sin_addr.s_addr != peer.sin_addr.s_addr && found->at.sin_addr.s_addr != INADDR_ANY)) {
        return std::nullopt;
    }
    return found->owner;
}

std::optional<SocketOwners::Listener> SocketOwners::listenerAt(const sockaddr_in& at) {
    // Asked for a segment from nowhere, the kernel names the socket that listens there.
    const auto found = ask(IPPROTO_TCP, at, sockaddr_in{});
    if (!found || found->state != TCP_LISTEN || found->at.sin_port != at.sin_port ||
        found->at.sin_addr.s_addr != at.sin_addr.s_addr) {
        return std::nullopt;
    }
    return Listener{.owner = found->owner, .inode = found->inode};
}

std::optional<SocketOwners::Found> SocketOwners::ask(std::uint8_t protocol, const sockaddr_in& source,
                                                     const sockaddr_in& destination) {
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
        Found answer;
        answer.at.sin_family = AF_INET;
        answer.at.sin_port = found->id.idiag_sport;
        answer.at.sin_addr.s_addr = found->id.idiag_src[0];
        answer.state = found->idiag_state;
        answer.owner = found->idiag_uid;
        answer.inode = found->idiag_inode;
        return answer;
    }
}

} // namespace zelno::corelib
