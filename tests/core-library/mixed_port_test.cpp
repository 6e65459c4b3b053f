#include "engine_door.h"
#include "engine_fixture.h"
#include "foreign_user.h"
#include "loopback.h"
#include "mixed_port.h"
#include "platform/linux/socket_owners.h"

#include <QByteArray>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <limits>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <mutex>
#include <netinet/tcp.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using corelib::EngineRequest;
using corelib::MixedPort;
using corelib::V2rayEngine;

std::string basicLogin(const std::string& user, const std::string& password) {
    return "Basic " + QByteArray::fromStdString(user + ":" + password).toBase64().toStdString();
}

// What a test's requests to an engine standing in for the real one ask for; it answers anything.
constexpr auto kAnyUrl = "http://127.0.0.1/";

// An engine standing in for the real one at `inbound`, as the mixed port's inbound, with the key "pw".
MixedPort::Inbounds standIn(std::uint16_t inbound, const std::string& password = "pw") {
    return {.port = inbound, .password = password, .door = nullptr};
}

// What a stand-in engine hears first of a connection to `address` (a SOCKS5 address).
std::string trojanConnect(const std::string& address, const std::string& password = "pw") {
    return trojanKey(password) + "\r\n\x01" + address + "\r\n";
}

// What the port holds whatever its clients: its listener and wake, and its two threads' own (each a poll set and a
// socket to ask the kernel who a client is; the taking thread's spare, stop and two to hand clients over too).
constexpr std::size_t kPortsOwnDescriptors = 10;

// As many as there can be while the process has none left to read its list with.
std::size_t openDescriptors() {
    std::error_code error;
    const std::filesystem::directory_iterator listed("/proc/self/fd", error);
    return error ? std::numeric_limits<std::size_t>::max()
                 : static_cast<std::size_t>(std::distance(listed, std::filesystem::directory_iterator()));
}

// The inodes of the TCP sockets a process listens on, from the kernel's socket tables.
std::vector<std::string> listeningTcpSocketsOf(pid_t pid) {
    std::set<std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.starts_with("socket:[")) {
            held.insert(target.substr(8, target.size() - 9));
        }
    }
    std::vector<std::string> listening;
    for (const auto* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream file(table);
        std::string line;
        std::getline(file, line);
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string field;
            std::vector<std::string> columns;
            while (fields >> field) {
                columns.push_back(field);
            }
            // "sl local remote st ... uid timeout inode"; 0A is LISTEN.
            if (columns.size() > 9 && columns[3] == "0A" && held.contains(columns[9])) {
                listening.push_back(columns[9]);
            }
        }
    }
    return listening;
}

// How many descriptors a process holds.
std::size_t descriptorsOf(pid_t pid) {
    const std::filesystem::directory_iterator listed("/proc/" + std::to_string(pid) + "/fd");
    return static_cast<std::size_t>(std::distance(listed, std::filesystem::directory_iterator()));
}

// Until the process `pid`, a child of this one, has ended: its sockets are gone then. False when it has not within
// a time that only catches a process that never ends.
bool waitForEnd(pid_t pid) {
    for (int waited = 0; waited < 30'000; ++waited) {
        if (!std::filesystem::exists("/proc/" + std::to_string(pid) + "/fd/0")) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// The name of an abstract Unix socket, which any user can send to.
struct AbstractName {
    sockaddr_un address{};
    socklen_t length = 0;

    explicit AbstractName(const std::string& name) {
        address.sun_family = AF_UNIX;
        const auto size = std::min(name.size(), sizeof(address.sun_path) - 1);
        std::memcpy(address.sun_path + 1, name.data(), size);
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    }
};

// A datagram socket bound to `name`; -1 when the name is taken.
int abstractSocket(const AbstractName& name) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&name.address), name.length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendTo(int fd, const AbstractName& name, const void* bytes, std::size_t size) {
    return sendto(fd, bytes, size, 0, reinterpret_cast<const sockaddr*>(&name.address), name.length) ==
           static_cast<ssize_t>(size);
}

// Another user's program, from when it says it began until the test tells it to stop: it tries every millisecond to
// listen on 127.0.0.1 at a port (one the system chooses for 0), and once it does, reads whatever comes. Its work runs
// in a fork, system calls only; it speaks with the test through abstract Unix sockets, which any user reaches: it
// says it began with no port, and that it listens with the port.
class Squatter {
public:
    explicit Squatter(std::uint16_t port)
        : testName_(nameOf("test"))
        , squatterName_(nameOf("squatter"))
        , test_(abstractSocket(testName_)) {
        const timeval limit{.tv_sec = 30, .tv_usec = 0};
        setsockopt(test_.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        thread_ = std::jthread([this, port] { user_.emplace([this, port] { return squat(port); }); });
    }
    Squatter(const Squatter&) = delete;
    Squatter& operator=(const Squatter&) = delete;
    ~Squatter() { stop(); }

    // Whether it has begun.
    bool trying() const { return next() == 0; }
    // The port it listens on, once it does; none when it did not within the test's patience.
    std::optional<std::uint16_t> listening() const {
        const auto said = next();
        return said > 0 ? std::optional(static_cast<std::uint16_t>(said)) : std::nullopt;
    }
    // The bytes it heard; nothing when it did not run.
    std::optional<long> stop() {
        if (thread_.joinable()) {
            const char stop = 0;
            sendTo(test_.fd(), squatterName_, &stop, 1);
            thread_.join();
        }
        return user_ ? user_->result() : std::nullopt;
    }

private:
    static AbstractName nameOf(const std::string& side) {
        static std::atomic<int> made{0};
        return AbstractName("zelno-squatter-" + std::to_string(getpid()) + "-" + std::to_string(made++) + "-" + side);
    }

    // What it said next: a port, 0 for none, or -1 when it said nothing.
    int next() const {
        std::uint16_t said = 0;
        return recv(test_.fd(), &said, sizeof(said), 0) == sizeof(said) ? said : -1;
    }

    // What the other user runs.
    long squat(std::uint16_t port) const {
        const int told = abstractSocket(squatterName_);
        std::uint16_t listeningOn = 0;
        if (told < 0 || !sendTo(told, testName_, &listeningOn, sizeof(listeningOn))) {
            return -1;
        }
        const auto address = loopbackAddress(port);
        long heard = 0;
        int listener = -1;
        while (true) {
            char stop = 0;
            if (recv(told, &stop, 1, MSG_DONTWAIT) >= 0) {
                return heard;
            }
            if (listener < 0) {
                listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                sockaddr_in at{};
                socklen_t length = sizeof(at);
                if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
                    listen(listener, 64) != 0 ||
                    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
                    close(listener);
                    listener = -1;
                    const timespec pause{.tv_sec = 0, .tv_nsec = 1'000'000};
                    nanosleep(&pause, nullptr);
                    continue;
                }
                listeningOn = ntohs(at.sin_port);
                sendTo(told, testName_, &listeningOn, sizeof(listeningOn));
            }
            pollfd waiting[] = {{listener, POLLIN, 0}, {told, POLLIN, 0}};
            if (poll(waiting, 2, 10) < 1 || waiting[0].revents == 0) {
                continue;
            }
            const int client = accept(listener, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            const timeval limit{.tv_sec = 0, .tv_usec = 200'000};
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
            char bytes[4096];
            for (auto got = recv(client, bytes, sizeof(bytes), 0); got > 0;
                 got = recv(client, bytes, sizeof(bytes), 0)) {
                heard += got;
            }
            close(client);
        }
    }

    AbstractName testName_;
    AbstractName squatterName_;
    Socket test_;
    std::optional<ForeignUser> user_;
    std::jthread thread_;
};

// The process's descriptor limit set for a test (above the hard one only for the superuser), and put back after it.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        const rlimit changed{.rlim_cur = soft, .rlim_max = std::max(soft, saved_.rlim_max)};
        set_ = setrlimit(RLIMIT_NOFILE, &changed) == 0;
    }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
    bool set() const { return set_; }

private:
    rlimit saved_{};
    bool set_ = false;
};

// What the kernel's socket diagnostics tell of the loopback TCP socket from port `local` to port `peer`, in whatever
// state, with `extension` asked for: the message and its attributes; none when there is no such socket.
std::optional<std::string> diagnosed(std::uint16_t local, std::uint16_t peer, std::uint8_t extension = 0) {
    const Socket diagnostics(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof(message);
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_ext = extension == 0 ? 0 : 1 << (extension - 1);
    message.request.idiag_states = ~0U;
    message.request.id.idiag_sport = htons(local);
    message.request.id.idiag_dport = htons(peer);
    message.request.id.idiag_src[0] = htonl(INADDR_LOOPBACK);
    message.request.id.idiag_dst[0] = htonl(INADDR_LOOPBACK);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(diagnostics.fd(), &message, sizeof(message), 0, reinterpret_cast<const sockaddr*>(&kernel),
               sizeof(kernel)) != static_cast<ssize_t>(sizeof(message))) {
        return std::nullopt;
    }
    alignas(nlmsghdr) char answer[4096];
    const auto got = recv(diagnostics.fd(), answer, sizeof(answer), 0);
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
    if (got < static_cast<ssize_t>(NLMSG_LENGTH(sizeof(inet_diag_msg))) || header->nlmsg_type != SOCK_DIAG_BY_FAMILY) {
        return std::nullopt;
    }
    return std::string(static_cast<const char*>(NLMSG_DATA(header)), header->nlmsg_len - NLMSG_LENGTH(0));
}

// How many connections wait in the queue of the TCP listener on 127.0.0.1:`port`, not yet taken; none when it listens
// no more.
std::optional<std::uint32_t> waitingToBeTaken(std::uint16_t port) {
    // Asked for a connection that does not exist, the kernel tells of the listener that would take it.
    const auto message = diagnosed(port, 0);
    if (!message || message->size() < sizeof(inet_diag_msg)) {
        return std::nullopt;
    }
    const auto* found = reinterpret_cast<const inet_diag_msg*>(message->data());
    return found->idiag_state == TCP_LISTEN ? std::optional(found->idiag_rqueue) : std::nullopt;
}

// The descriptors open once the port at `port` has taken every connection waiting for it and let go of those beyond
// their clients' shares: at most `bound`, or more when it has not within 20 s. Until the port has taken them all, few
// may be open only because it has not yet come to them.
std::size_t settledDescriptors(std::uint16_t port, std::size_t bound) {
    for (int waited = 0; waited < 2000 && (waitingToBeTaken(port) != 0u || openDescriptors() > bound); ++waited) {
        std::this_thread::sleep_for(10ms);
    }
    return openDescriptors();
}

// The congestion control of the loopback TCP socket from port `local` to port `peer`; empty when the kernel does not
// tell.
std::string congestionControlOf(std::uint16_t local, std::uint16_t peer) {
    const auto message = diagnosed(local, peer, INET_DIAG_CONG);
    if (!message) {
        return {};
    }
    auto length = static_cast<int>(message->size() - sizeof(inet_diag_msg));
    for (const auto* attribute = reinterpret_cast<const rtattr*>(message->data() + sizeof(inet_diag_msg));
         RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        if (attribute->rta_type == INET_DIAG_CONG) {
            return static_cast<const char*>(RTA_DATA(attribute));
        }
    }
    return {};
}

std::chrono::microseconds processorTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// A UDP server on 127.0.0.1 that sends every datagram back.
class UdpEcho {
public:
    UdpEcho()
        : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(socket_.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        getsockname(socket_.fd(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::jthread([this](std::stop_token stop) {
            char datagram[2048];
            while (!stop.stop_requested()) {
                pollfd watched{socket_.fd(), POLLIN, 0};
                if (poll(&watched, 1, 50) <= 0) {
                    continue;
                }
                sockaddr_in from{};
                socklen_t fromLength = sizeof(from);
                const auto n = recvfrom(socket_.fd(), datagram, sizeof(datagram), 0, reinterpret_cast<sockaddr*>(&from),
                                        &fromLength);
                if (n > 0) {
                    sendto(socket_.fd(), datagram, static_cast<std::size_t>(n), 0,
                           reinterpret_cast<const sockaddr*>(&from), fromLength);
                }
            }
        });
    }
    std::uint16_t port() const { return port_; }

private:
    Socket socket_;
    std::uint16_t port_ = 0;
    std::jthread thread_;
};

// Reads exactly `count` bytes into `into`; false when fewer came.
bool receiveExactly(int fd, char* into, std::size_t count) {
    for (std::size_t got = 0; got < count;) {
        const auto n = recv(fd, into + got, count - got, 0);
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// A SOCKS5 client of the port at `port` that asks for a UDP association, sends datagrams to 127.0.0.1:`echoPort` as
// fast as it can for `duration`, and hangs up while their echoes still come: how many it sent, -1 when it got no
// association. System calls only, so that another user can run it in a fork.
long streamThenHangUp(std::uint16_t port, std::uint16_t echoPort, std::chrono::milliseconds duration) {
    const auto proxy = loopbackAddress(port);
    const int control = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval limit{.tv_sec = 10, .tv_usec = 0};
    setsockopt(control, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    const char greeting[] = {5, 1, 0};
    const char request[] = {5, 3, 0, 1, 0, 0, 0, 0, 0, 0};
    char answer[12] = {};
    if (connect(control, reinterpret_cast<const sockaddr*>(&proxy), sizeof(proxy)) != 0 ||
        send(control, greeting, sizeof(greeting), MSG_NOSIGNAL) != sizeof(greeting) ||
        !receiveExactly(control, answer, 2) ||
        send(control, request, sizeof(request), MSG_NOSIGNAL) != sizeof(request) ||
        !receiveExactly(control, answer + 2, 10) || answer[3] != 0) {
        close(control);
        return -1;
    }
    sockaddr_in relay{};
    relay.sin_family = AF_INET;
    std::memcpy(&relay.sin_addr, answer + 6, 4);
    std::memcpy(&relay.sin_port, answer + 10, 2);
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    char datagram[3 + 7 + 100] = {
        0, 0, 0, 1, 127, 0, 0, 1, static_cast<char>(echoPort >> 8), static_cast<char>(echoPort & 0xff)};
    std::memset(datagram + 10, 'x', sizeof(datagram) - 10);
    long sent = 0;
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        sent +=
            sendto(udp, datagram, sizeof(datagram), 0, reinterpret_cast<const sockaddr*>(&relay), sizeof(relay)) > 0;
    }
    close(udp);
    close(control);
    return sent;
}

// Whether a new association through the port at `port` has its datagram to 127.0.0.1:`echoPort` answered; sent again
// a few times, as datagrams may be lost.
bool carriesDatagrams(std::uint16_t port, std::uint16_t echoPort) {
    sockaddr_in relay{};
    const auto control = socks5Request(port, 0x03, 0, &relay);
    const Socket udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const timeval limit{.tv_sec = 0, .tv_usec = 500'000};
    setsockopt(udp.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    const auto datagram = std::string(3, '\0') + socksLoopbackAddress(echoPort) + "still there";
    for (int tries = 0; control.valid() && tries < 20; ++tries) {
        sendto(udp.fd(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&relay), sizeof(relay));
        char answer[64];
        if (recv(udp.fd(), answer, sizeof(answer), 0) == static_cast<ssize_t>(datagram.size())) {
            return std::string_view(answer, datagram.size()) == datagram;
        }
    }
    return false;
}

// Whether a process runs (it may be gone, or have ended without being waited for yet).
bool running(pid_t pid) {
    std::string stat;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
    const auto nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && stat.substr(nameEnd, 3) != ") Z";
}

class MixedPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engineInstalled()) {
            GTEST_SKIP() << "v2ray is not installed";
        }
        startEngine();
    }

    // On a mixed port the system chooses.
    void startEngine() {
        const auto run = engine.start(
            EngineRequest{.profile = profileOf({"alpha"}), .options = {{"mixed-port", 0}}, .selected = "alpha"});
        ASSERT_TRUE(run) << run.error().message;
        port = engine.mixedPort();
        ASSERT_NE(port, 0);
    }

    V2rayEngine engine{directTranslation};
    std::uint16_t port = 0;
};

TEST_F(MixedPortTest, SocksAndHttpClientsShareOnePort) {
    LoopbackHttpServer target("mixed");
    EXPECT_EQ(fetchThroughSocks5(port, target.port()), "mixed");
    EXPECT_EQ(fetchThroughSocks4(port, target.port()), "mixed");
    EXPECT_EQ(fetchThroughHttpProxy(port, target.url()), "mixed");
    EXPECT_EQ(target.served(), 3);
}

// The port answers SOCKS itself; a request sent whole with its greeting reaches its target by name or address, and one
// for a command the engine cannot carry is refused.
TEST_F(MixedPortTest, SocksRequestsOfEveryKindAreAnsweredHere) {
    LoopbackHttpServer target("by any name");
    const auto port16 = std::string{static_cast<char>(target.port() >> 8), static_cast<char>(target.port() & 0xff)};
    const std::string noAuth("\x05\x01\x00", 3);
    const struct {
        const char* name;
        std::string sent;
        std::string answer;
        std::optional<std::string> body;
    } cases[] = {
        {"Socks5ByName", noAuth + std::string("\x05\x01\x00\x03\x09localhost", 14) + port16,
         std::string("\x05\x00\x05\x00\x00\x01\0\0\0\0\0\0", 12), "by any name"},
        {"Socks4aByName", std::string("\x04\x01", 2) + port16 + std::string("\0\0\0\x01me\0localhost\0", 17),
         std::string("\x00\x5a", 2) + port16 + std::string("\0\0\0\x01", 4), "by any name"},
        {"Socks5Bind", noAuth + std::string("\x05\x02\x00", 3) + socksLoopbackAddress(target.port()),
         std::string("\x05\x00\x05\x07\x00\x01\0\0\0\0\0\0", 12), std::nullopt},
        {"Socks4Bind", std::string("\x04\x02", 2) + port16 + std::string("\x7f\0\0\x01\0", 5),
         std::string("\x00\x5b", 2) + port16 + std::string("\x7f\0\0\x01", 4), std::nullopt},
    };
    for (const auto& [name, sent, answer, body] : cases) {
        const auto client = connectLoopback(port);
        ASSERT_TRUE(sendAll(client, sent)) << name;
        EXPECT_EQ(receive(client, answer.size()), answer) << name;
        if (body) {
            ASSERT_TRUE(sendAll(client, "GET / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n")) << name;
        }
        EXPECT_EQ(okBody(receiveAll(client)), body) << name;
    }
    EXPECT_EQ(target.served(), 2);
}

TEST_F(MixedPortTest, UdpAssociateThroughTheMixedPortCarriesDatagrams) {
    UdpEcho echo;
    sockaddr_in relay{};
    const auto control = socks5Request(port, 0x03, 0, &relay);
    ASSERT_TRUE(control.valid());
    Socket udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    timeval limit{.tv_sec = 5, .tv_usec = 0};
    setsockopt(udp.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    const auto header = std::string(3, '\x00') + socksLoopbackAddress(echo.port());
    const auto datagram = header + "over udp";
    ASSERT_EQ(
        sendto(udp.fd(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&relay), sizeof(relay)),
        static_cast<ssize_t>(datagram.size()));
    char answer[2048];
    const auto got = recv(udp.fd(), answer, sizeof(answer), 0);
    ASSERT_GT(got, 10);
    EXPECT_EQ(std::string(answer + 10, static_cast<std::size_t>(got) - 10), "over udp");
}

// A client that hangs up its association while its datagrams and their echoes still flow (a game or a call that ends),
// the user's own or another user's, ends that association only: the engine, which ends when one of its associations
// ends while datagrams still come for it, still runs and carries datagrams after each.
TEST_F(MixedPortTest, AnAssociationHungUpMidStreamLeavesTheEngineRunning) {
    const auto children = childrenOf(getpid());
    ASSERT_EQ(children.size(), 1u);
    UdpEcho echo;
    UdpEcho probe;
    for (const bool foreign : {false, true}) {
        if (foreign && ::geteuid() != 0) {
            GTEST_SKIP() << "hanging up as another user takes the superuser";
        }
        for (int round = 0; round < 20; ++round) {
            const auto hangUp = [this, &echo] { return streamThenHangUp(port, echo.port(), 100ms); };
            const auto sent = foreign ? ForeignUser(hangUp).result() : std::optional(hangUp());
            ASSERT_GT(sent.value_or(0), 0) << foreign << " " << round;
            ASSERT_TRUE(carriesDatagrams(port, probe.port())) << foreign << " " << round;
            ASSERT_TRUE(running(children.front())) << foreign << " " << round;
        }
    }
    EXPECT_EQ(childrenOf(getpid()), children);
}

TEST_F(MixedPortTest, APortInUseFailsTheStartBeforeTheEngineRunsAndAStopClosesThePort) {
    V2rayEngine second{directTranslation};
    const auto refused = second.start(
        EngineRequest{.profile = profileOf({"alpha"}), .options = {{"mixed-port", port}}, .selected = "alpha"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().type, qcore::START_SERVICE);
    EXPECT_EQ(refused.error().message,
              "mixed port: cannot listen on 127.0.0.1:" + std::to_string(port) + ": Address already in use");
    EXPECT_EQ(childrenOf(getpid()).size(), 1u);

    engine.stop();
    EXPECT_FALSE(connectLoopback(port).valid());
}

TEST_F(MixedPortTest, CountsTheBytesItPassesAsTheTraffic) {
    const std::string body(100'000, 'x');
    LoopbackHttpServer target(body);
    const auto before = engine.traffic();
    ASSERT_TRUE(before);
    EXPECT_EQ(fetchThroughSocks5(port, target.port()), body);
    EXPECT_EQ(fetchThroughHttpProxy(port, target.url()), body);
    const auto after = engine.traffic();
    ASSERT_TRUE(after);
    EXPECT_GE(after->downlinkTotal - before->downlinkTotal, 2 * static_cast<std::int64_t>(body.size()));
    EXPECT_LT(after->downlinkTotal - before->downlinkTotal, 2 * static_cast<std::int64_t>(body.size()) + 1000);
    EXPECT_GE(after->uplinkTotal - before->uplinkTotal, 2 * static_cast<std::int64_t>(std::strlen("GET / HTTP/1.1")));
}

// The engine listens on loopback for the mixed port only: a connection to its port from anywhere else is never taken,
// not even the user's own with the run's key, and another user opening as many connections to it as it can costs the
// engine no descriptor while the user's requests through the port are answered.
TEST_F(MixedPortTest, NoConnectionButThePortsOwnReachesTheEngine) {
    const auto children = childrenOf(getpid());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(listeningTcpSocketsOf(children.front()).size(), 1u);
    const auto listeners = engine.listeners();
    LoopbackHttpServer target("only through the port");
    const Socket direct(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const auto inbound = loopbackAddress(listeners.inboundPort);
    connect(direct.fd(), reinterpret_cast<const sockaddr*>(&inbound), sizeof(inbound));
    pollfd connected{direct.fd(), POLLOUT, 0};
    EXPECT_EQ(poll(&connected, 1, 1000), 0);
    EXPECT_EQ(target.served(), 0);
    if (::geteuid() != 0) {
        GTEST_SKIP() << "flooding as another user takes the superuser";
    }
    std::vector<std::unique_ptr<ForeignFlood>> floods;
    // Each user from a loopback address of its own, as one after as many connections as it can get would.
    for (const uid_t user : {65534, 65533, 65532}) {
        floods.push_back(std::make_unique<ForeignFlood>(listeners.inboundPort, 8000, user, htonl(0x7f000000 | user)));
        ASSERT_TRUE(floods.back()->flooded()) << user;
    }
    EXPECT_EQ(fetchThroughHttpProxy(port, target.url()), "only through the port");
    EXPECT_EQ(fetchThroughSocks5(port, target.port()), "only through the port");
    EXPECT_EQ(target.served(), 2);
    EXPECT_LT(descriptorsOf(children.front()), 100u);
}

// A server that keeps every byte any connection sends it.
class RecordingServer {
public:
    RecordingServer() {
        thread_ = std::jthread([this](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                const auto client = listener_.next(20ms);
                if (client.valid()) {
                    const timeval limit{.tv_sec = 0, .tv_usec = 200'000};
                    setsockopt(client.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
                    auto received = receiveAll(client);
                    std::lock_guard lock(mutex_);
                    heard_ += received;
                }
            }
        });
    }
    std::uint16_t port() const { return listener_.port(); }
    std::string heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }

private:
    LoopbackListener listener_;
    mutable std::mutex mutex_;
    std::string heard_;
    std::jthread thread_;
};

// A head that the port and a server (or an engine) could read two ways is refused here: another user sending one
// through the port gets a plain 400 and nothing reaches anyone, and the user's own request reaches its server without
// a login of any kind.
TEST_F(MixedPortTest, AHeadTwoReadersCouldReadTwoWaysReachesNothing) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "sending as another user takes the superuser";
    }
    RecordingServer server;
    const auto at = "http://127.0.0.1:" + std::to_string(server.port());
    const auto smuggled = "GET " + at + "/second HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const struct {
        const char* name;
        std::string sent;
    } cases[] = {
        {"a bare LF", "GET " + at + "/first HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: 1\nContent-Length: " +
                          std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled},
        {"a lone CR", "GET " + at + "/ HTTP/1.1\r\nX-Pad: 1\rContent-Length: 5\r\n\r\nhello"},
        {"a folded line", "GET " + at + "/ HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: 1\r\n Content-Length: 5\r\n\r\nhello"},
        {"a blank before the colon", "POST " + at + "/ HTTP/1.1\r\nContent-Length : 5\r\n\r\nhello"},
        {"two lengths", "POST " + at + "/ HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello"},
        {"a coding beside a length",
         "POST " + at + "/ HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n"},
        {"a body whose end cannot be told", "POST " + at + "/ HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nhello"},
    };
    for (const auto& [name, sent] : cases) {
        const auto mixedPort = port;
        const ForeignUser foreign([mixedPort, &sent] {
            const auto address = loopbackAddress(mixedPort);
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            const timeval limit{.tv_sec = 5, .tv_usec = 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
            if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
                send(fd, sent.data(), sent.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent.size())) {
                return -1L;
            }
            static constexpr char kRefused[] = "HTTP/1.1 400 Bad Request\r\n";
            char answer[sizeof(kRefused) - 1] = {};
            std::size_t got = 0;
            for (auto n = recv(fd, answer, sizeof(answer), 0); n > 0 && got < sizeof(answer);
                 n = recv(fd, answer + got, sizeof(answer) - got, 0)) {
                got += static_cast<std::size_t>(n);
            }
            return got == sizeof(answer) && std::memcmp(answer, kRefused, got) == 0 ? 1L : 0L;
        });
        EXPECT_EQ(foreign.result(), 1L) << name;
    }
    const auto own = connectLoopback(port);
    ASSERT_TRUE(sendAll(own, "GET " + at + "/own HTTP/1.1\r\nHost: 127.0.0.1\r\nProxy-Authorization: " +
                                 basicLogin("quorvel", "own") + "\r\n\r\n"));
    for (int waited = 0; waited < 500 && server.heard().empty(); ++waited) {
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(server.heard(), "GET /own HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

// Another user listening on the port the engine's inbound was on hears nothing of the user's requests: the port sends
// nothing to a listener that is not a socket of its own user's, and the client's request fails plainly.
TEST(MixedPortSquatterTest, AListenerOfAnotherUserHearsNothing) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "listening as another user takes the superuser";
    }
    Squatter squatter(0);
    ASSERT_TRUE(squatter.trying());
    const auto taken = squatter.listening();
    ASSERT_TRUE(taken);
    auto opened = MixedPort::open("127.0.0.1", 0, standIn(*taken));
    ASSERT_TRUE(opened) << opened.error();
    const auto mixedPort = (*opened)->port();
    const auto socks = connectLoopback(mixedPort);
    sendAll(socks, std::string("\x05\x01\x00\x05\x01\x00", 6) + socksLoopbackAddress(80) + "GET / HTTP/1.1\r\n\r\n");
    const auto socksReply = receiveAll(socks);
    const auto http = connectLoopback(mixedPort);
    sendAll(http, "GET http://127.0.0.1/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const auto httpAnswer = receiveAll(http);
    EXPECT_EQ(squatter.stop(), 0L);
    EXPECT_EQ(socksReply, std::string("\x05\x00\x05\x01\x00\x01\0\0\0\0\0\0", 12));
    EXPECT_EQ(httpAnswer, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

// A plain request the engine took but has not answered when the engine ends fails as plainly as one whose engine hung
// up: its client hears a 502, not a connection closed without a word.
TEST(MixedPortEngineEndTest, APlainRequestTheEngineHadNotAnsweredFailsPlainly) {
    const LoopbackListener inbound;
    // The engine: a process holding the inbound's listener, which the test answers for.
    struct StandInEngine {
        pid_t pid = fork();
        StandInEngine() {
            if (pid == 0) {
                pause();
                _exit(0);
            }
        }
        StandInEngine(const StandInEngine&) = delete;
        StandInEngine& operator=(const StandInEngine&) = delete;
        ~StandInEngine() { end(); }
        void end() {
            if (const auto ending = std::exchange(pid, -1); ending > 0) {
                kill(ending, SIGKILL);
                waitpid(ending, nullptr, 0);
            }
        }
    } engineProcess;
    ASSERT_GT(engineProcess.pid, 0);
    const auto door = corelib::EngineDoor::open(engineProcess.pid, inbound.port());
    ASSERT_EQ(door->unguarded(), "");
    auto opened = MixedPort::open("127.0.0.1", 0, {.port = inbound.port(), .password = "pw", .door = door});
    ASSERT_TRUE(opened) << opened.error();
    const auto client = connectLoopback((*opened)->port());
    ASSERT_TRUE(sendAll(client, "GET http://127.0.0.1/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const auto taken = inbound.next(10s);
    ASSERT_TRUE(taken.valid());
    const auto request = trojanConnect(socksLoopbackAddress(80));
    EXPECT_EQ(receive(taken, request.size()), request);

    engineProcess.end();
    EXPECT_EQ(receiveAll(client), "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

// A server that hangs up while its client still uploads, through a CONNECT tunnel: the port's writes to the engine's
// closed end fail, which ends that connection and nothing else (the signal such a write raises ends a process).
TEST(MixedPortHangUpTest, AServerThatHangsUpWhileTheClientStillSendsEndsOnlyThatConnection) {
    const LoopbackListener inbound;
    auto opened = MixedPort::open("127.0.0.1", 0, standIn(inbound.port()));
    ASSERT_TRUE(opened) << opened.error();
    const auto port = (*opened)->port();
    for (int connection = 0; connection < 3; ++connection) {
        const auto client = socks5Request(port, 0x01, 80);
        ASSERT_TRUE(client.valid()) << connection;
        {
            const auto engine = inbound.next(10s);
            ASSERT_TRUE(engine.valid()) << connection;
            const auto request = trojanConnect(socksLoopbackAddress(80));
            ASSERT_EQ(receive(engine, request.size()), request) << connection;
        }
        // The port passed the hang-up on: the client's side of the tunnel ended.
        ASSERT_EQ(receiveAll(client), "") << connection;
        const std::string upload(4 * 1024 * 1024, 'u');
        while (sendAll(client, upload)) {
        }
    }
}

// The engine ends (killed, twenty times) while another user tries every millisecond to listen on its port and the
// user's clients go on sending, served until the end: the port stays the core's until the engine is replaced, so that
// user hears nothing, and each request that comes after the end fails plainly.
TEST_F(MixedPortTest, WhenTheEngineEndsNoOtherUserHearsTheRequests) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "listening as another user takes the superuser";
    }
    // Waits that only catch a port that never answers.
    constexpr auto kPatience = 30s;
    constexpr std::size_t kRequestsAfterTheEnd = 3;
    LoopbackHttpServer target("served");
    for (int round = 0; round < 20; ++round) {
        if (round > 0) {
            engine.stop();
            startEngine();
        }
        const auto children = childrenOf(getpid());
        ASSERT_EQ(children.size(), 1u) << round;
        Squatter squatter(engine.listeners().inboundPort);
        ASSERT_TRUE(squatter.trying()) << round;
        std::atomic<int> answered{0};
        std::atomic<bool> ended{false};
        std::vector<std::string> afterTheEnd;
        // From before the end until a few requests came after it.
        std::jthread clients([&] {
            const auto until = std::chrono::steady_clock::now() + 2 * kPatience;
            while (afterTheEnd.size() < kRequestsAfterTheEnd && std::chrono::steady_clock::now() < until) {
                const bool after = ended;
                const auto http = connectLoopback(port);
                sendAll(http, "GET " + target.url() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
                auto answer = receiveAll(http);
                answered += okBody(answer) == "served" ? 1 : 0;
                answered += fetchThroughSocks5(port, target.port()) == "served" ? 1 : 0;
                if (after) {
                    afterTheEnd.push_back(std::move(answer));
                }
            }
        });
        // The engine ends while they are served.
        for (const auto until = std::chrono::steady_clock::now() + kPatience;
             answered == 0 && std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_GT(answered, 0) << round;
        kill(children.front(), SIGKILL);
        EXPECT_TRUE(waitForEnd(children.front())) << round;
        ended = true;
        clients.join();
        EXPECT_EQ(squatter.stop(), 0L) << round;
        EXPECT_EQ(afterTheEnd.size(), kRequestsAfterTheEnd) << round;
        for (const auto& answer : afterTheEnd) {
            EXPECT_EQ(answer, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n") << round;
        }
    }
}

// A descriptor limit lowered from outside while another user floods the port: the port lets go of the flood until the
// rest of the process has room again, so that stopping the engine and starting it again work.
TEST_F(MixedPortTest, ALimitLoweredUnderAFloodMakesThePortLetGoOfIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "flooding as another user takes the superuser";
    }
    DescriptorLimit connected(8192);
    if (!connected.set()) {
        GTEST_SKIP() << "the system keeps the descriptor limit under 8192";
    }
    LoopbackHttpServer target("after the flood");
    ASSERT_EQ(fetchThroughSocks5(port, target.port()), "after the flood");
    ASSERT_EQ(MixedPort::limitsFor(8192), (MixedPort::Limits{.connections = 1322, .perClient = 330, .others = 661}));
    ForeignFlood flood(port, 1100);
    ASSERT_TRUE(flood.flooded());
    // And the user's own idle connections, a browser's.
    ForeignFlood idle(port, 900, geteuid());
    ASSERT_TRUE(idle.flooded());
    ASSERT_EQ(fetchThroughSocks5(port, target.port()), "after the flood");
    ASSERT_GT(openDescriptors(), 1024u);

    DescriptorLimit limit(1024);
    for (int waited = 0; waited < 200 && openDescriptors() > 1024 - 256; ++waited) {
        std::this_thread::sleep_for(50ms);
    }
    std::vector<Socket> room;
    for (int i = 0; i < 128; ++i) {
        room.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_TRUE(room.back().valid()) << i;
    }
    room.clear();
    engine.stop();
    const auto again = engine.start(
        EngineRequest{.profile = profileOf({"alpha"}), .options = {{"mixed-port", port}}, .selected = "alpha"});
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(fetchThroughSocks5(port, target.port()), "after the flood");
}

TEST(MixedPortLimitsTest, LeaveRoomForTheRestOfTheCoreWithinTheDescriptorLimit) {
    const struct {
        rlim_t descriptors;
        MixedPort::Limits limits;
    } cases[] = {
        {256, {.connections = 21, .perClient = 8, .others = 10}},
        {1024, {.connections = 128, .perClient = 32, .others = 64}},
        {4096, {.connections = 640, .perClient = 160, .others = 320}},
        {1'048'576, {.connections = 4096, .perClient = 1024, .others = 2048}},
    };
    for (const auto& [descriptors, limits] : cases) {
        EXPECT_EQ(MixedPort::limitsFor(descriptors), limits) << descriptors;
    }
}

// The names of this process's threads.
std::multiset<std::string> threadNames() {
    std::multiset<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        names.insert(name);
    }
    return names;
}

// The port's threads are named for their work, not after the thread that opened it (a gRPC one, in the core).
TEST(MixedPortThreadTest, AreNamedForTheirWork) {
    const auto before = threadNames();
    std::unique_ptr<MixedPort> mixed;
    pid_t opener = 0;
    std::thread([&mixed, &opener] {
        opener = gettid();
        pthread_setname_np(pthread_self(), "grpcpp_sync_ser");
        auto opened = MixedPort::open("127.0.0.1", 0, standIn(0));
        mixed = opened ? std::move(*opened) : nullptr;
    }).join();
    ASSERT_TRUE(mixed);
    // A joined thread can still be listed among the process's tasks for a moment while the kernel finishes its exit.
    while (std::filesystem::exists("/proc/self/task/" + std::to_string(opener))) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(threadNames().count("mixed-relay"), before.count("mixed-relay") + 1);
    EXPECT_EQ(threadNames().count("mixed-accept"), before.count("mixed-accept") + 1);
    EXPECT_EQ(threadNames().count("grpcpp_sync_ser"), before.count("grpcpp_sync_ser"));
}

// Whether the port's threads wait for work now, each asleep in its wait (or gone); they have run that far.
bool portThreadsWait() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        // "tid (name) state ..."
        const auto nameEnd = stat.rfind(')');
        const bool ports =
            stat.find("(mixed-relay)") != std::string::npos || stat.find("(mixed-accept)") != std::string::npos;
        if (ports && (nameEnd == std::string::npos || stat.substr(nameEnd, 3) != ") S")) {
            return false;
        }
    }
    return true;
}

// The port holds every descriptor it serves with once it is open: its threads take none when they begin, which may
// be after the process ran out of them (a flood under a lowered limit); a thread that could not make its own there
// ended, and left a port listening that served nobody. Opened again and again, the threads begin after the count
// some of the times.
TEST(MixedPortThreadTest, TakeNoDescriptorWhenTheyBegin) {
    LoopbackHttpServer engine("served");
    for (int round = 0; round < 20; ++round) {
        auto opened = MixedPort::open("127.0.0.1", 0, standIn(engine.port()));
        ASSERT_TRUE(opened) << opened.error();
        const auto held = openDescriptors();
        for (int waited = 0; waited < 1000 && !portThreadsWait(); ++waited) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(openDescriptors(), held) << round;
        EXPECT_EQ(fetchThroughHttpProxy((*opened)->port(), kAnyUrl), "served") << round;
    }
}

// The loopback legs of a connection move their bytes without a pacing congestion control; a port open to the LAN
// leaves its clients' connections to the system's choice.
TEST(MixedPortCongestionTest, LoopbackLegsTakeThePlainCongestionControl) {
    std::string systemDefault;
    std::ifstream("/proc/sys/net/ipv4/tcp_congestion_control") >> systemDefault;
    const struct {
        const char* address;
        std::string clientLeg;
    } cases[] = {{"127.0.0.1", "reno"}, {"0.0.0.0", systemDefault}};
    for (const auto& [address, clientLeg] : cases) {
        LoopbackListener httpInbound;
        auto mixed = MixedPort::open(address, 0, standIn(httpInbound.port()));
        ASSERT_TRUE(mixed) << mixed.error();
        const auto client = connectLoopback((*mixed)->port());
        ASSERT_TRUE(sendAll(client, "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n"));
        const auto engineSide = httpInbound.next(5s);
        ASSERT_TRUE(engineSide.valid()) << address;
        sockaddr_in mixedSide{};
        socklen_t length = sizeof(mixedSide);
        getpeername(engineSide.fd(), reinterpret_cast<sockaddr*>(&mixedSide), &length);
        EXPECT_EQ(congestionControlOf((*mixed)->port(), localPort(client)), clientLeg) << address;
        EXPECT_EQ(congestionControlOf(ntohs(mixedSide.sin_port), httpInbound.port()), "reno") << address;
    }
}

// The mixed port before inbounds the test plays itself, with the account sharing with the LAN asks for.
class MixedPortLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = MixedPort::open("127.0.0.1", 0, standIn(inbound.port()),
                                      MixedPort::Login{.user = "quorvel", .password = "hunter2"});
        ASSERT_TRUE(opened) << opened.error();
        mixed = std::move(*opened);
    }

    LoopbackListener inbound;
    std::unique_ptr<MixedPort> mixed;
};

TEST_F(MixedPortLoginTest, AWrongOrMissingLoginIsAnsweredWithoutReachingTheEngine) {
    const std::string greeting("\x05\x01\x02", 3);
    const std::string chosen("\x05\x02", 2);
    const std::string refused("\x01\x01", 2);
    const std::string proxyRequest = "GET http://127.0.0.1/ HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::string authenticationAsked = "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                                            "realm=\"proxy\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const struct {
        const char* name;
        std::string sent;
        std::string answer;
    } cases[] = {
        {"SocksWrongPassword", greeting + std::string("\x01\x07quorvel\x05wrong", 15), chosen + refused},
        {"SocksWrongUser", greeting + std::string("\x01\x05other\x07hunter2", 15), chosen + refused},
        {"SocksPasswordPrefix", greeting + std::string("\x01\x07quorvel\x04hunt", 14), chosen + refused},
        {"SocksWithoutThePasswordMethod", std::string("\x05\x01\x00", 3), std::string("\x05\xff", 2)},
        {"Socks4HasNoPassword", std::string("\x04\x01\x00\x50\x7f\x00\x00\x01\x00", 9), ""},
        {"HttpWithoutLogin", proxyRequest + "\r\n", authenticationAsked},
        {"HttpWrongLogin", proxyRequest + "Proxy-Authorization: " + basicLogin("quorvel", "wrong") + "\r\n\r\n",
         authenticationAsked},
    };
    for (const auto& [name, sent, answer] : cases) {
        const auto client = connectLoopback(mixed->port());
        ASSERT_TRUE(sendAll(client, sent)) << name;
        EXPECT_EQ(receiveAll(client), answer) << name;
    }
    EXPECT_FALSE(inbound.next(100ms).valid());
}

// A SOCKS client's login is answered here and its request reaches the engine as a trojan stream with the run's key,
// the client answered once the engine took it; an HTTP client's login is checked here and never passed on, its request
// reaching its server in origin-form on a stream of its own, and the server's answer reaching the client with the
// connection ending after it.
TEST_F(MixedPortLoginTest, ARightLoginReachesTheEngineAsTheRunsKey) {
    const auto socks = connectLoopback(mixed->port());
    ASSERT_TRUE(sendAll(socks, std::string("\x05\x02\x00\x02", 4)));
    EXPECT_EQ(receive(socks, 2), std::string("\x05\x02", 2));
    const std::string login("\x01\x07quorvel\x07hunter2", 17);
    const auto request = std::string("\x05\x01\x00", 3) + socksLoopbackAddress(80);
    ASSERT_TRUE(sendAll(socks, login + request + "ping"));
    EXPECT_EQ(receive(socks, 2), std::string("\x01\x00", 2));
    const auto socksEngine = inbound.next(5s);
    ASSERT_TRUE(socksEngine.valid());
    const auto toTarget = trojanConnect(socksLoopbackAddress(80));
    EXPECT_EQ(receive(socksEngine, toTarget.size() + 4), toTarget + "ping");
    EXPECT_EQ(receive(socks, 10), std::string("\x05\x00\x00\x01\0\0\0\0\0\0", 10));
    ASSERT_TRUE(sendAll(socksEngine, "pong"));
    EXPECT_EQ(receive(socks, 4), "pong");

    const auto http = connectLoopback(mixed->port());
    ASSERT_TRUE(sendAll(http, "GET http://127.0.0.1/a?b HTTP/1.1\r\nHost: 127.0.0.1\r\nproxy-authorization:  " +
                                  basicLogin("quorvel", "hunter2") +
                                  "\r\nProxy-Connection: keep-alive\r\nConnection: keep-alive, X-Hop\r\nX-Hop: "
                                  "1\r\nContent-Length: 4\r\n\r\nbody"));
    auto httpEngine = inbound.next(5s);
    ASSERT_TRUE(httpEngine.valid());
    const auto reached =
        toTarget + "GET /a?b HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbody";
    EXPECT_EQ(receive(httpEngine, reached.size()), reached);
    ASSERT_TRUE(sendAll(httpEngine, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\nConnection: "
                                    "keep-alive\r\nKeep-Alive: timeout=5\r\nX-Kept: 1\r\n\r\n"));
    httpEngine = Socket();
    EXPECT_EQ(receiveAll(http), "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\nX-Kept: 1\r\nConnection: "
                                "close\r\n\r\n");
}

// What an HTTP client hears when there is no answer to give: a plain 502 when the server or the engine ends before
// the answer's head, or sends something that is none; an HTTP CONNECT is answered here once the engine took it.
TEST_F(MixedPortLoginTest, AnHttpClientHearsAPlainAnswerWhateverTheServerDoes) {
    const auto login = "Proxy-Authorization: " + basicLogin("quorvel", "hunter2") + "\r\n";
    const std::string badGateway = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const struct {
        const char* name;
        std::string fromServer;
        std::string heard;
    } cases[] = {
        {"nothing", "", badGateway},
        {"an interim answer only", "HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 100 Continue\r\n\r\n" + badGateway},
        {"no answer", "SSH-2.0-OpenSSH\r\n\r\n", badGateway},
        {"an answer in bare LFs", "HTTP/1.0 200 OK\nX: 1\n\nok",
         "HTTP/1.0 200 OK\r\nX: 1\r\nConnection: close\r\n\r\nok"},
    };
    for (const auto& c : cases) {
        const auto http = connectLoopback(mixed->port());
        ASSERT_TRUE(sendAll(http, "GET http://a.example/ HTTP/1.1\r\n" + login + "\r\n")) << c.name;
        {
            const auto engine = inbound.next(5s);
            ASSERT_TRUE(engine.valid()) << c.name;
            const auto reached = trojanConnect(std::string("\x03\x09"
                                                           "a.example\0\x50",
                                                           13)) +
                                 "GET / HTTP/1.1\r\nHost: a.example\r\nConnection: close\r\n\r\n";
            EXPECT_EQ(receive(engine, reached.size()), reached) << c.name;
            ASSERT_TRUE(sendAll(engine, c.fromServer)) << c.name;
        }
        EXPECT_EQ(receiveAll(http), c.heard) << c.name;
    }
    const auto tunnel = connectLoopback(mixed->port());
    ASSERT_TRUE(sendAll(tunnel, "CONNECT a.example:443 HTTP/1.1\r\n" + login + "\r\nhello"));
    const auto engine = inbound.next(5s);
    ASSERT_TRUE(engine.valid());
    const auto reached = trojanConnect(std::string("\x03\x09"
                                                   "a.example\x01\xbb",
                                                   13)) +
                         "hello";
    EXPECT_EQ(receive(engine, reached.size()), reached);
    EXPECT_EQ(receive(tunnel, 39), "HTTP/1.1 200 Connection established\r\n\r\n");
}

// A UDP association reaches the engine as a trojan one, each datagram a frame of it both ways; the datagrams of the
// client's address are taken from the port it first sends from only.
TEST_F(MixedPortLoginTest, AUdpAssociationCarriesTheClientsDatagramsOnly) {
    sockaddr_in relay{};
    const auto control =
        socks5Request(mixed->port(), 0x03, 0, &relay, SocksLogin{.user = "quorvel", .password = "hunter2"});
    ASSERT_TRUE(control.valid());
    const auto engine = inbound.next(5s);
    ASSERT_TRUE(engine.valid());
    const auto association = trojanKey("pw") + "\r\n\x03" + std::string("\x01\0\0\0\0\0\0", 7) + "\r\n";
    EXPECT_EQ(receive(engine, association.size()), association);

    const auto to = socksLoopbackAddress(80);
    const auto datagram = [&](const Socket& from, const std::string& payload) {
        const auto sent = std::string(3, '\0') + to + payload;
        return sendto(from.fd(), sent.data(), sent.size(), 0, reinterpret_cast<const sockaddr*>(&relay),
                      sizeof(relay)) == static_cast<ssize_t>(sent.size());
    };
    const auto frame = [&](const std::string& payload) {
        return to + std::string{'\0', static_cast<char>(payload.size())} + "\r\n" + payload;
    };
    const Socket client(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const Socket other(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    timeval limit{.tv_sec = 10, .tv_usec = 0};
    setsockopt(client.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ASSERT_TRUE(datagram(client, "one"));
    EXPECT_EQ(receive(engine, frame("one").size()), frame("one"));
    ASSERT_TRUE(datagram(other, "two"));
    ASSERT_TRUE(datagram(client, "three"));
    EXPECT_EQ(receive(engine, frame("three").size()), frame("three"));

    ASSERT_TRUE(sendAll(engine, frame("back")));
    char answer[64];
    const auto got = recv(client.fd(), answer, sizeof(answer), 0);
    EXPECT_EQ(std::string(answer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))),
              std::string(3, '\0') + to + "back");
}

// A UDP association of the user's through the port, with an engine the test plays: the client sends from a socket of
// its own on 127.0.0.1 to the association's relay, and the engine's frames carry datagrams to and from 127.0.0.1:80.
// The attacks on it come from another user.
class MixedPortDatagramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "sending as another user takes the superuser";
        }
        auto opened = MixedPort::open("127.0.0.1", 0, standIn(inbound.port()));
        ASSERT_TRUE(opened) << opened.error();
        mixed = std::move(*opened);
    }

    // A new client socket and its association, the port it sends from named in the request or not, as far as the
    // engine's end of it.
    void associate(bool named) {
        client = Socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        const auto any = loopbackAddress(0);
        ASSERT_EQ(bind(client.fd(), reinterpret_cast<const sockaddr*>(&any), sizeof(any)), 0);
        const timeval limit{.tv_sec = 10, .tv_usec = 0};
        setsockopt(client.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        control = socks5Request(mixed->port(), 0x03, named ? localPort(client) : 0, &relay);
        ASSERT_TRUE(control.valid());
        engine = inbound.next(5s);
        ASSERT_TRUE(engine.valid());
        const auto association = trojanKey("pw") + "\r\n\x03" + std::string("\x01\0\0\0\0\0\0", 7) + "\r\n";
        ASSERT_EQ(receive(engine, association.size()), association);
    }

    // A datagram for 127.0.0.1:80 as a SOCKS client sends it, and as the engine's frame.
    static std::string datagram(const std::string& payload) {
        return std::string(3, '\0') + socksLoopbackAddress(80) + payload;
    }
    static std::string frame(const std::string& payload) {
        return socksLoopbackAddress(80) + std::string{'\0', static_cast<char>(payload.size())} + "\r\n" + payload;
    }
    bool sendFromClient(const std::string& payload) const {
        const auto sent = datagram(payload);
        return sendto(client.fd(), sent.data(), sent.size(), 0, reinterpret_cast<const sockaddr*>(&relay),
                      sizeof(relay)) == static_cast<ssize_t>(sent.size());
    }
    // The next datagram the client's socket takes; empty when none comes within 10 s.
    std::string receivedByClient() const {
        char answer[2048];
        const auto got = recv(client.fd(), answer, sizeof(answer), 0);
        return std::string(answer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }

    LoopbackListener inbound;
    std::unique_ptr<MixedPort> mixed;
    Socket client;
    sockaddr_in relay{};
    Socket control;
    Socket engine;
};

// The association's port is in the system's tables for every user to read: another user's datagram to it, sent before
// the user's first, is dropped, and the association carries the user's datagrams, whether the user's client named the
// port it sends from or not.
TEST_F(MixedPortDatagramTest, AnotherUsersDatagramIsDroppedAndTheAssociationStaysTheUsers) {
    for (const bool named : {false, true}) {
        associate(named);
        const auto foreignDatagram = datagram("foreign");
        const ForeignUser foreign([this, &foreignDatagram] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            return sendto(fd, foreignDatagram.data(), foreignDatagram.size(), 0,
                          reinterpret_cast<const sockaddr*>(&relay),
                          sizeof(relay)) == static_cast<ssize_t>(foreignDatagram.size())
                       ? 0L
                       : -1L;
        });
        ASSERT_EQ(foreign.result(), 0L);
        pollfd watched{engine.fd(), POLLIN, 0};
        EXPECT_EQ(poll(&watched, 1, 300), 0) << named;
        ASSERT_TRUE(sendFromClient("mine"));
        EXPECT_EQ(receive(engine, frame("mine").size()), frame("mine")) << named;
        ASSERT_TRUE(sendAll(engine, frame("back")));
        EXPECT_EQ(receivedByClient(), datagram("back")) << named;
    }
}

// A client that let go of its socket but keeps its association: another user who binds the address it sent from gets
// none of the association's late datagrams and sends nothing through it, and the association ends.
TEST_F(MixedPortDatagramTest, AnotherUserAtTheAddressTheClientLeftGetsNothing) {
    for (const bool foreignSends : {false, true}) {
        associate(false);
        ASSERT_TRUE(sendFromClient("mine"));
        ASSERT_EQ(receive(engine, frame("mine").size()), frame("mine")) << foreignSends;
        const auto left = loopbackAddress(localPort(client));
        client = Socket();
        // The engine answers late, once the address is the other user's.
        std::jthread late([this, &left] {
            SocketOwners owners;
            for (int waited = 0;
                 waited < 10'000 && owners.udpSocketAt(left, relay).value_or(SocketOwners::UdpSocket{}).owner != 65534;
                 ++waited) {
                std::this_thread::sleep_for(1ms);
            }
            sendAll(engine, frame("late"));
        });
        const auto foreignDatagram = datagram("foreign");
        const ForeignUser foreign([this, &left, &foreignDatagram, foreignSends] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            if (bind(fd, reinterpret_cast<const sockaddr*>(&left), sizeof(left)) != 0 ||
                (foreignSends && sendto(fd, foreignDatagram.data(), foreignDatagram.size(), 0,
                                        reinterpret_cast<const sockaddr*>(&relay), sizeof(relay)) < 0)) {
                return -1L;
            }
            long received = 0;
            char answer[2048];
            for (pollfd readable{fd, POLLIN, 0}; poll(&readable, 1, 1000) > 0;) {
                received += recv(fd, answer, sizeof(answer), 0) > 0;
            }
            return received;
        });
        late.join();
        EXPECT_EQ(foreign.result(), 0L) << foreignSends;
        EXPECT_EQ(receiveAll(control), "") << foreignSends;
        EXPECT_EQ(receiveAll(engine), "") << foreignSends;
    }
}

// Another user floods the association's port from many ports of its own, from before the user's client has sent
// anything until after: none of it reaches the engine, and the user's datagrams go through.
TEST_F(MixedPortDatagramTest, AnotherUsersFloodOfAnAssociationReachesNothing) {
    associate(false);
    std::atomic<bool> flooding{true};
    std::jthread flood([this, &flooding] {
        const ForeignDatagramFlood foreign(relay, datagram("foreign"), 2s);
        EXPECT_GT(foreign.sent().value_or(0), 0L);
        flooding = false;
    });
    std::string heard;
    for (int sent = 0; (flooding || heard.empty()) && sent < 1000; ++sent) {
        ASSERT_TRUE(sendFromClient(sent == 0 ? "first" : "mine"));
        pollfd readable{engine.fd(), POLLIN, 0};
        if (poll(&readable, 1, 20) > 0) {
            char bytes[4096];
            const auto got = recv(engine.fd(), bytes, sizeof(bytes), 0);
            heard.append(bytes, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        }
    }
    flood.join();
    EXPECT_EQ(heard.find("foreign"), std::string::npos);
    EXPECT_TRUE(heard.starts_with(frame("first")) || heard.starts_with(frame("mine")));
    ASSERT_TRUE(sendAll(engine, frame("back")));
    EXPECT_EQ(receivedByClient(), datagram("back"));
}

// While the engine is replaced, a client through its handshake waits instead of being refused, and then reaches the
// next engine's inbound with that engine's key.
TEST(MixedPortHoldTest, AClientThatComesWhileTheEngineIsReplacedReachesTheNextOne) {
    LoopbackListener oldInbound;
    LoopbackListener newInbound;
    auto opened = MixedPort::open("127.0.0.1", 0, standIn(oldInbound.port(), "old"));
    ASSERT_TRUE(opened) << opened.error();
    auto& mixed = **opened;
    mixed.hold();
    const auto association = connectLoopback(mixed.port());
    ASSERT_TRUE(sendAll(association, std::string("\x05\x01\x00\x05\x03\x00", 6) + socksLoopbackAddress(0)));
    const std::string head = "GET http://127.0.0.1/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const auto http = connectLoopback(mixed.port());
    ASSERT_TRUE(sendAll(http, head));
    // The port serves its clients in turn: once a later one is answered, both wait.
    const auto later = connectLoopback(mixed.port());
    ASSERT_TRUE(sendAll(later, std::string("\x05\x01\x00", 3)));
    ASSERT_EQ(receive(later, 2), std::string("\x05\x00", 2));

    mixed.resume(standIn(newInbound.port(), "new"));
    std::set<std::string> reached;
    for (int i = 0; i < 2; ++i) {
        const auto engine = newInbound.next(5s);
        ASSERT_TRUE(engine.valid());
        reached.insert(receive(engine, trojanKey("new").size() + 3));
    }
    EXPECT_EQ(reached, (std::set<std::string>{trojanKey("new") + "\r\n\x01", trojanKey("new") + "\r\n\x03"}));
    EXPECT_FALSE(oldInbound.next(0ms).valid());
}

TEST_F(MixedPortTest, SharingWithTheLanTakesTheAccountOnBothProtocols) {
    engine.stop();
    const auto run = engine.start(EngineRequest{
        .profile = profileOf({"alpha"}),
        .options = {{"mixed-port", port}, {"allow-connection-from-lan", true}, {"lan-sharing-password", "hunter2"}},
        .selected = "alpha"});
    ASSERT_TRUE(run) << run.error().message;
    LoopbackHttpServer target("shared");
    EXPECT_EQ(fetchThroughSocks5(port, target.port(), SocksLogin{.user = "quorvel", .password = "hunter2"}), "shared");
    EXPECT_EQ(
        fetchThroughHttpProxy(port, target.url(), "Proxy-Authorization: " + basicLogin("quorvel", "hunter2") + "\r\n"),
        "shared");
    EXPECT_FALSE(fetchThroughSocks5(port, target.port()));
    EXPECT_FALSE(fetchThroughHttpProxy(port, target.url()));
    EXPECT_EQ(target.served(), 2);
}

// The flood of another local user fills that user's share of the connections only: the user's own requests go on
// being served, and the port keeps descriptors to spare.
TEST(MixedPortFloodTest, AnotherUsersFloodLeavesTheUsersOwnRequestsWorking) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "flooding as another user takes the superuser";
    }
    DescriptorLimit limit(1024);
    LoopbackHttpServer engine("still served");
    const auto before = openDescriptors();
    auto opened = MixedPort::open("127.0.0.1", 0, standIn(engine.port()));
    ASSERT_TRUE(opened) << opened.error();
    const auto& mixed = **opened;
    ASSERT_EQ(mixed.limits(), (MixedPort::Limits{.connections = 128, .perClient = 32, .others = 64}));

    ForeignFlood flood(mixed.port(), 3000);
    ASSERT_TRUE(flood.flooded());
    for (int request = 0; request < 3; ++request) {
        EXPECT_EQ(fetchThroughHttpProxy(mixed.port(), kAnyUrl), "still served") << request;
    }
    // The port's own and the other user's share, with a little slack for the requests.
    const auto bound = before + kPortsOwnDescriptors + mixed.limits().perClient + 8;
    EXPECT_LE(settledDescriptors(mixed.port(), bound), bound);
}

// A browser opens hundreds of connections at once: the user's own programs are held to the port's total only, while
// another user's flood stays within its share.
TEST(MixedPortFloodTest, ABrowsersBurstIsServedBesideAnotherUsersFlood) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "flooding as another user takes the superuser";
    }
    DescriptorLimit limit(4096);
    if (!limit.set()) {
        GTEST_SKIP() << "the system keeps the descriptor limit under 4096";
    }
    LoopbackHttpServer engine("burst");
    const auto before = openDescriptors();
    auto opened = MixedPort::open("127.0.0.1", 0, standIn(engine.port()));
    ASSERT_TRUE(opened) << opened.error();
    const auto& mixed = **opened;
    ASSERT_EQ(mixed.limits(), (MixedPort::Limits{.connections = 640, .perClient = 160, .others = 320}));
    ForeignFlood flood(mixed.port(), 3000);
    ASSERT_TRUE(flood.flooded());
    const auto bound = before + kPortsOwnDescriptors + mixed.limits().perClient + 8;
    EXPECT_LE(settledDescriptors(mixed.port(), bound), bound);

    std::vector<Socket> burst;
    for (int i = 0; i < 300; ++i) {
        burst.push_back(connectLoopback(mixed.port()));
        ASSERT_TRUE(sendAll(burst.back(), "GET http://127.0.0.1/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) << i;
    }
    int served = 0;
    for (const auto& client : burst) {
        served += okBody(receiveAll(client)) == "burst";
    }
    EXPECT_EQ(served, 300);
}

// Out of descriptors altogether (a limit lowered under what the port counted on), the port drops what it cannot take
// without spinning, and serves again once descriptors are back.
TEST(MixedPortFloodTest, RunningOutOfDescriptorsNeitherSpinsNorEndsThePort) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "flooding as another user takes the superuser";
    }
    LoopbackHttpServer engine("served again");
    auto opened = MixedPort::open("127.0.0.1", 0, standIn(engine.port()));
    ASSERT_TRUE(opened) << opened.error();
    const auto& mixed = **opened;
    // Every thread has begun before the limit goes down: the CI build's sanitizers check a thread's first call with a
    // pipe of their own, which a process out of descriptors cannot open.
    ASSERT_EQ(fetchThroughHttpProxy(mixed.port(), kAnyUrl), "served again");
    {
        DescriptorLimit limit(openDescriptors() + 8);
        ForeignFlood flood(mixed.port(), 200);
        ASSERT_TRUE(flood.flooded());
        const auto began = processorTime();
        std::this_thread::sleep_for(1s);
        EXPECT_LT(processorTime() - began, 200ms);
    }
    EXPECT_EQ(fetchThroughHttpProxy(mixed.port(), kAnyUrl), "served again");
}

// An inbound that answers each request and then keeps the connection, as the engine does for a moment after its client
// closed: the connections the port's clients closed pile up there. Held, it answers only once told to.
class LingeringInbound {
public:
    explicit LingeringInbound(bool held = false)
        : answering_(!held) {
        thread_ = std::jthread([this](const std::stop_token& stop) {
            std::vector<Socket> waiting;
            std::vector<Socket> answered;
            while (!stop.stop_requested()) {
                if (auto accepted = listener_.next(20ms); accepted.valid()) {
                    requestHead(accepted);
                    waiting.push_back(std::move(accepted));
                    ++held_;
                }
                for (auto& client : waiting) {
                    if (answering_) {
                        sendAll(client, kAnswer);
                        answered.push_back(std::move(client));
                    }
                }
                std::erase_if(waiting, [](const Socket& client) { return !client.valid(); });
            }
        });
    }

    static constexpr const char* kRequest = "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n";
    static constexpr std::string_view kAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // The answer as the client gets it.
    static constexpr std::string_view kHeard = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    std::uint16_t port() const { return listener_.port(); }
    // How many connections it holds, answered or not.
    std::size_t held() const { return held_; }
    void answer() { answering_ = true; }

private:
    LoopbackListener listener_;
    std::atomic<bool> answering_;
    std::atomic<std::size_t> held_{0};
    std::jthread thread_;
};

// A client that closes its connection before it says anything (a flood of them is another user's way to slow the
// port) is let go with a reset: its port is free at once, instead of after a minute in TIME_WAIT, where a flood of
// them would slow every program's connects to the port.
TEST(MixedPortChurnTest, AClientThatClosesBeforeSayingAnythingLeavesNoTimeWait) {
    LoopbackHttpServer engine("answered");
    auto opened = MixedPort::open("127.0.0.1", 0, standIn(engine.port()));
    ASSERT_TRUE(opened) << opened.error();
    std::uint16_t port = 0;
    {
        const auto silent = connectLoopback((*opened)->port());
        ASSERT_TRUE(silent.valid());
        port = localPort(silent);
    }
    bool lingering = true;
    for (int waited = 0; waited < 500 && lingering; ++waited) {
        std::this_thread::sleep_for(10ms);
        lingering = diagnosed(port, (*opened)->port()).has_value();
    }
    EXPECT_FALSE(lingering);
    EXPECT_EQ(fetchThroughHttpProxy((*opened)->port(), kAnyUrl), "answered");
}

// Other users together hold half of the connections at most, however many they are: the user's own programs find room
// beside them, and take the place of another user's connection once the user's own fill the rest.
TEST(MixedPortFloodTest, OtherUsersTogetherLeaveTheUserRoom) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "flooding as other users takes the superuser";
    }
    DescriptorLimit limit(1024);
    LoopbackHttpServer engine("room");
    auto opened = MixedPort::open("127.0.0.1", 0, standIn(engine.port()));
    ASSERT_TRUE(opened) << opened.error();
    const auto& mixed = **opened;
    std::vector<std::unique_ptr<ForeignFlood>> floods;
    for (const uid_t user : {65534, 65533, 65532, 65531, 65530}) {
        floods.push_back(std::make_unique<ForeignFlood>(mixed.port(), 100, user));
        ASSERT_TRUE(floods.back()->flooded()) << user;
    }
    // The user's own idle connections, all but the room for the requests.
    ForeignFlood idle(mixed.port(), static_cast<int>(mixed.limits().connections - mixed.limits().others), geteuid());
    ASSERT_TRUE(idle.flooded());
    for (int request = 0; request < 3; ++request) {
        EXPECT_EQ(fetchThroughHttpProxy(mixed.port(), kAnyUrl), "room") << request;
    }
}

// A client that sends its request and closes its end waits for the answer: another user's connections never take
// its place.
TEST(MixedPortFloodTest, TheUsersClosedConnectionsAreNotEndedForAnotherUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "flooding as another user takes the superuser";
    }
    DescriptorLimit limit(1024);
    LingeringInbound engine(true);
    auto opened = MixedPort::open("127.0.0.1", 0, standIn(engine.port()));
    ASSERT_TRUE(opened) << opened.error();
    const auto& mixed = **opened;
    const auto own = mixed.limits().connections - mixed.limits().others;
    std::vector<Socket> waiting;
    for (std::size_t i = 0; i < own; ++i) {
        waiting.push_back(connectLoopback(mixed.port()));
        ASSERT_TRUE(sendAll(waiting.back(), LingeringInbound::kRequest)) << i;
        shutdown(waiting.back().fd(), SHUT_WR);
    }
    for (int waited = 0; waited < 500 && engine.held() < own; ++waited) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(engine.held(), own);
    std::vector<std::unique_ptr<ForeignFlood>> floods;
    // Each user from a loopback address of its own, as one after as many connections as it can get would.
    for (const uid_t user : {65534, 65533, 65532}) {
        floods.push_back(std::make_unique<ForeignFlood>(mixed.port(), 100, user));
        ASSERT_TRUE(floods.back()->flooded()) << user;
    }
    engine.answer();
    std::size_t answered = 0;
    for (const auto& client : waiting) {
        answered += receive(client, LingeringInbound::kHeard.size()) == LingeringInbound::kHeard;
    }
    EXPECT_EQ(answered, own);
}

// A program opening short connections one after the other: each stops counting against it as it closes it, and the
// closed ones the engine still holds give way to new ones once the port is full.
TEST(MixedPortClosingTest, QuickConnectionsBackToBackAreAllServed) {
    DescriptorLimit limit(512);
    LingeringInbound engine;
    const auto before = openDescriptors();
    auto opened = MixedPort::open("127.0.0.1", 0, standIn(engine.port()));
    ASSERT_TRUE(opened) << opened.error();
    const auto& mixed = **opened;
    ASSERT_EQ(mixed.limits(), (MixedPort::Limits{.connections = 42, .perClient = 10, .others = 21}));
    int served = 0;
    for (int i = 0; i < 100; ++i) {
        const auto client = connectLoopback(mixed.port());
        served += sendAll(client, LingeringInbound::kRequest) &&
                  receive(client, LingeringInbound::kHeard.size()) == LingeringInbound::kHeard;
    }
    EXPECT_EQ(served, 100);
    // The port's connections, no more, beside the engine's ends of all of them.
    EXPECT_LE(openDescriptors() - engine.held(), before + kPortsOwnDescriptors + mixed.limits().connections * 6 + 8);
}

// An engine that sends an answer and hangs up before the client has read it: the answer still reaches the client whole,
// then the end. A port that ended the connection at the hang-up cut off the tail of a download whose client read slower
// than the engine sent.
TEST(MixedPortClosingTest, WhatTheEngineSentBeforeItHungUpReachesTheClientWhole) {
    LoopbackListener engine;
    auto opened = MixedPort::open("127.0.0.1", 0, standIn(engine.port()));
    ASSERT_TRUE(opened) << opened.error();
    // A client that takes little at a time: the way to it is full long before the engine is through.
    const Socket client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int small = 4096;
    setsockopt(client.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    const timeval limit{.tv_sec = 10, .tv_usec = 0};
    setsockopt(client.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    sockaddr_in address{.sin_family = AF_INET,
                        .sin_port = htons((*opened)->port()),
                        .sin_addr = {htonl(INADDR_LOOPBACK)},
                        .sin_zero = {}};
    ASSERT_EQ(connect(client.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_TRUE(sendAll(client, "GET http://127.0.0.1/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    std::size_t sent = 0;
    {
        const auto answering = engine.next(5s);
        ASSERT_TRUE(answering.valid());
        requestHead(answering);
        ASSERT_TRUE(sendAll(answering, "HTTP/1.1 200 OK\r\n\r\n"));
        // While the client reads nothing: as much as every buffer on the way takes, until what waits for the port to
        // read it has stayed the same for a while.
        fcntl(answering.fd(), F_SETFL, O_NONBLOCK);
        const std::string chunk(64 * 1024, 'x');
        for (int unread = -1, unchanged = 0; unchanged < 5;) {
            for (auto written = send(answering.fd(), chunk.data(), chunk.size(), MSG_NOSIGNAL); written > 0;
                 written = send(answering.fd(), chunk.data(), chunk.size(), MSG_NOSIGNAL)) {
                sent += static_cast<std::size_t>(written);
                unchanged = 0;
            }
            pollfd writable{answering.fd(), POLLOUT, 0};
            int waiting = 0;
            const bool stuck = poll(&writable, 1, 100) == 0 && ioctl(answering.fd(), SIOCOUTQ, &waiting) == 0 &&
                               waiting > 0 && std::exchange(unread, waiting) == waiting;
            unchanged = stuck ? unchanged + 1 : 0;
        }
    }
    // The port meets the hang-up before the client reads on.
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(sent, 64u * 1024);
    EXPECT_EQ(receiveAll(client).size(), std::strlen("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") + sent);
}

} // namespace
} // namespace zelno::test
