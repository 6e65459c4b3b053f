#include "foreign_core.h"
#include "platform/linux/socket_owners.h"

#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zelno::test {
namespace {

// A socket of this process's, closed with the object.
class OwnSocket {
public:
    explicit OwnSocket(int fd)
        : m_fd(fd) {}
    OwnSocket(const OwnSocket&) = delete;
    OwnSocket& operator=(const OwnSocket&) = delete;
    ~OwnSocket() { close(); }
    int fd() const { return m_fd; }
    void close() {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd;
};

sockaddr_in loopbackAt(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Where a socket's own end or its far end is, as IPv4, the form a dual-stack socket's mapped address stands for.
sockaddr_in endOf(int fd, bool far) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((far ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) != 0)
        return {};
    if (address.ss_family == AF_INET)
        return *reinterpret_cast<const sockaddr_in*>(&address);
    const auto& six = *reinterpret_cast<const sockaddr_in6*>(&address);
    sockaddr_in four{};
    four.sin_family = AF_INET;
    four.sin_port = six.sin6_port;
    std::memcpy(&four.sin_addr, &six.sin6_addr.s6_addr[12], sizeof(four.sin_addr));
    return four;
}

// A listener of this process's on `host` (IPv4 or IPv6 text form) at a port the system picks.
struct ListenerForm {
    const char* host;
    bool ipv6Only = false;
    // The interface it is bound to, where it is.
    const char* device = nullptr;
};

int listenOn(const ListenerForm& form) {
    sockaddr_in6 six{};
    six.sin6_family = AF_INET6;
    sockaddr_in four{};
    four.sin_family = AF_INET;
    const bool ipv6 = ::inet_pton(AF_INET6, form.host, &six.sin6_addr) == 1;
    if (!ipv6 && ::inet_pton(AF_INET, form.host, &four.sin_addr) != 1)
        return -1;
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int only = form.ipv6Only ? 1 : 0;
    const bool ready = fd >= 0 && (!ipv6 || ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof(only)) == 0) &&
                       (!form.device || ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, form.device,
                                                     socklen_t(std::strlen(form.device))) == 0) &&
                       (ipv6 ? ::bind(fd, reinterpret_cast<const sockaddr*>(&six), sizeof(six))
                             : ::bind(fd, reinterpret_cast<const sockaddr*>(&four), sizeof(four))) == 0 &&
                       ::listen(fd, 16) == 0;
    if (!ready && fd >= 0)
        ::close(fd);
    return ready ? fd : -1;
}

// A connection to 127.0.0.1:`port` from a socket of `family` (an IPv6 one holds the IPv4 address in mapped form).
int connectTo(std::uint16_t port, int family) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 six{};
    six.sin6_family = AF_INET6;
    six.sin6_port = htons(port);
    ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &six.sin6_addr);
    const sockaddr_in four = loopbackAt(port);
    const bool connected =
        fd >= 0 && (family == AF_INET6 ? ::connect(fd, reinterpret_cast<const sockaddr*>(&six), sizeof(six))
                                       : ::connect(fd, reinterpret_cast<const sockaddr*>(&four), sizeof(four))) == 0;
    if (!connected && fd >= 0)
        ::close(fd);
    return connected ? fd : -1;
}

TEST(SocketOwnersTest, NamesTheListenerThatTakesConnectionsToTheLoopbackAddress) {
    struct Case {
        ListenerForm form;
        bool takesLoopback;
    };
    const std::vector<Case> cases{
        {{"127.0.0.1"}, true},
        {{"0.0.0.0"}, true},
        {{"::"}, true},
        {{"::ffff:127.0.0.1"}, true},
        {{"::ffff:0.0.0.0"}, true},
        {{"127.0.0.1", false, "lo"}, true},
        {{"::1"}, false},
        {{"::", true}, false},
        {{"127.0.0.2"}, false},
    };
    SocketOwners owners;
    for (const auto& [form, takesLoopback] : cases) {
        const std::string name = std::string(form.host) + (form.ipv6Only ? " only" : "") +
                                 (form.device ? std::string(" on ") + form.device : "");
        for (bool held = false; !held;) {
            OwnSocket listener(listenOn(form));
            ASSERT_GE(listener.fd(), 0) << name;
            const auto port = ntohs(endOf(listener.fd(), false).sin_port);
            // Where the listener does not take 127.0.0.1, that address is held on its port, bound without listening:
            // another program's listener there would answer for it. A port where one is already is left for another.
            OwnSocket loopback(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            const auto at = loopbackAt(port);
            held = takesLoopback || ::bind(loopback.fd(), reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0;
            if (!held)
                continue;
            EXPECT_EQ(owners.ofListener(at), takesLoopback ? std::optional(::geteuid()) : std::nullopt) << name;
            listener.close();
            EXPECT_EQ(owners.ofListener(at), std::nullopt) << name << " closed";
        }
    }
}

// The kernel answers for the one socket asked about: each end of a connection, IPv4 or dual-stack, and neither once it
// closes, nor a connection's end when a listener is meant.
TEST(SocketOwnersTest, NamesEachEndOfAnEstablishedConnectionAndNoneOnceClosed) {
    SocketOwners owners;
    for (const char* host : {"127.0.0.1", "::"}) {
        for (const int family : {AF_INET, AF_INET6}) {
            const std::string name = std::string(host) + (family == AF_INET6 ? " from a dual-stack client" : "");
            OwnSocket listener(listenOn({host}));
            ASSERT_GE(listener.fd(), 0) << name;
            OwnSocket client(connectTo(ntohs(endOf(listener.fd(), false).sin_port), family));
            ASSERT_GE(client.fd(), 0) << name;
            OwnSocket server(::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
            ASSERT_GE(server.fd(), 0) << name;
            const auto clientEnd = endOf(client.fd(), false);
            const auto serverEnd = endOf(server.fd(), false);

            EXPECT_EQ(owners.ofConnected(clientEnd, serverEnd), ::geteuid()) << name;
            EXPECT_EQ(owners.ofConnected(serverEnd, clientEnd), ::geteuid()) << name;
            EXPECT_EQ(owners.ofConnected(clientEnd, loopbackAt(ntohs(serverEnd.sin_port) + 1)), std::nullopt) << name;
            EXPECT_EQ(owners.ofListener(clientEnd), std::nullopt) << name;

            client.close();
            char byte = 0;
            ASSERT_EQ(::recv(server.fd(), &byte, 1, 0), 0) << name;
            EXPECT_EQ(owners.ofConnected(clientEnd, serverEnd), std::nullopt) << name;
            EXPECT_EQ(owners.ofConnected(serverEnd, clientEnd), std::nullopt) << name;
        }
    }
}

// A client's end names its owner while a program holds it, also half-closed, and no one once its program closed it:
// the kernel may name root for it then, which must not pass for any user's connection.
TEST(SocketOwnersTest, NamesAClientsOwnerOnlyWhileItsProgramHoldsTheSocket) {
    enum class Client { Open, HalfClosed, ClosedFirst, InTimeWait };
    struct Case {
        const char* name;
        Client client;
        std::optional<uid_t> owner;
    };
    const std::vector<Case> cases{
        {"open", Client::Open, ::geteuid()},
        {"half-closed", Client::HalfClosed, ::geteuid()},
        {"closed while the server holds its end", Client::ClosedFirst, std::nullopt},
        {"in TIME_WAIT", Client::InTimeWait, std::nullopt},
    };
    SocketOwners owners;
    for (const auto& [name, how, owner] : cases) {
        OwnSocket listener(listenOn({"127.0.0.1"}));
        ASSERT_GE(listener.fd(), 0) << name;
        OwnSocket client(connectTo(ntohs(endOf(listener.fd(), false).sin_port), AF_INET));
        ASSERT_GE(client.fd(), 0) << name;
        OwnSocket server(::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
        ASSERT_GE(server.fd(), 0) << name;
        const auto clientEnd = endOf(client.fd(), false);
        const auto serverEnd = endOf(server.fd(), false);
        char byte = 0;
        if (how == Client::HalfClosed)
            ASSERT_EQ(::shutdown(client.fd(), SHUT_WR), 0) << name;
        if (how == Client::ClosedFirst || how == Client::InTimeWait)
            client.close();
        if (how != Client::Open)
            ASSERT_EQ(::recv(server.fd(), &byte, 1, 0), 0) << name;
        // The client's end takes the server's close in TIME_WAIT, where it stays a minute.
        if (how == Client::InTimeWait)
            server.close();

        EXPECT_EQ(owners.of(IPPROTO_TCP, clientEnd, serverEnd), owner) << name;
    }
}

// Made while the process could open no descriptor, it asks once one is free again instead of never.
TEST(SocketOwnersTest, AnswersOnceDescriptorsAreFreeAgainAfterBeingMadeWithoutOne) {
    OwnSocket listener(listenOn({"127.0.0.1"}));
    ASSERT_GE(listener.fd(), 0);
    const auto at = loopbackAt(ntohs(endOf(listener.fd(), false).sin_port));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const rlimit none{.rlim_cur = 0, .rlim_max = saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    SocketOwners owners;
    const auto starved = owners.ofListener(at);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_EQ(starved, std::nullopt);
    EXPECT_EQ(owners.ofListener(at), ::geteuid());
}

// A UDP socket is named with its owner and a name of its own: another socket bound where a closed one was is not it.
TEST(SocketOwnersTest, TellsAUdpSocketFromOneBoundWhereItWas) {
    OwnSocket relay(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const auto any = loopbackAt(0);
    ASSERT_EQ(::bind(relay.fd(), reinterpret_cast<const sockaddr*>(&any), sizeof(any)), 0);
    const auto local = endOf(relay.fd(), false);
    OwnSocket first(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(::bind(first.fd(), reinterpret_cast<const sockaddr*>(&any), sizeof(any)), 0);
    const auto at = endOf(first.fd(), false);
    SocketOwners owners;
    const auto named = owners.udpSocketAt(at, local);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->owner, ::geteuid());
    EXPECT_EQ(owners.udpSocketAt(at, local).value_or(SocketOwners::UdpSocket{}).cookie, named->cookie);

    first.close();
    EXPECT_FALSE(owners.udpSocketAt(at, local));
    OwnSocket second(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(::bind(second.fd(), reinterpret_cast<const sockaddr*>(&at), sizeof(at)), 0);
    const auto rebound = owners.udpSocketAt(at, local);
    ASSERT_TRUE(rebound);
    EXPECT_NE(rebound->cookie, named->cookie);
}

TEST(SocketOwnersTest, NamesAnotherUsersListenerAndTheEndItAccepted) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "listening as another user takes the superuser";
    SocketOwners owners;
    for (const char* host : {"0.0.0.0", "::"}) {
        ForeignListener foreign(host, 0);
        ASSERT_TRUE(foreign.listening()) << host;
        const auto port = foreign.port();
        EXPECT_EQ(owners.ofListener(loopbackAt(port)), kNobody) << host;

        OwnSocket client(connectTo(port, AF_INET));
        ASSERT_GE(client.fd(), 0) << host;
        // Its one byte says it accepted.
        char byte = 0;
        ASSERT_EQ(::recv(client.fd(), &byte, 1, 0), 1) << host;
        EXPECT_EQ(owners.ofConnected(loopbackAt(port), endOf(client.fd(), false)), kNobody) << host;
        EXPECT_EQ(owners.ofConnected(endOf(client.fd(), false), loopbackAt(port)), ::geteuid()) << host;
    }
}

} // namespace
} // namespace zelno::test
