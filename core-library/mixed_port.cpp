#include "mixed_port.h"

#include "proxy_request_stream.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <set>
#include <span>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace zelno::corelib {
namespace {

using Clock = std::chrono::steady_clock;

// A client that has not chosen a protocol (and logged in, where one must) by then is dropped.
constexpr auto kHandshakeLimit = std::chrono::seconds(30);
// The most a SOCKS client may send before its request is whole.
constexpr std::size_t kHeadLimit = 16 * 1024;
// What one move takes at most: a pipe's usual capacity, and what the pipe of a bulk transfer grows to (pipes are few
// enough pages per user to leave the many small connections at the usual size).
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kBulkChunk = 512 * 1024;
// Per connection: both sockets and a pipe each way.
constexpr rlim_t kDescriptorsPerConnection = 6;
// Left for everything else the process opens: the core's calls, the engine's pipes, the app's files.
constexpr rlim_t kReservedDescriptors = 256;
// Never taken by a connection, whatever the port counted on: a thread the app starts needs a few.
constexpr rlim_t kSpareDescriptors = 64;
constexpr rlim_t kMaxConnections = 4096;
// How often the port looks at the descriptor limit while it holds connections: it can be lowered from outside.
constexpr auto kLimitCheckPeriod = std::chrono::seconds(1);
// Datagrams of one association waiting for the engine; more are dropped, as a full network would.
constexpr std::size_t kDatagramBacklog = 256 * 1024;
// A trojan UDP frame: address, length, CRLF and at most a datagram's payload.
constexpr std::size_t kFrameLimit = 1 + 1 + 255 + 2 + 2 + 2 + 65535;
// A burst of events of one connection gives way to the others after this many moves, and a burst of new clients to
// the connections already served after this many are taken.
constexpr int kMovesPerEvent = 16;
constexpr int kAcceptsPerEvent = 64;

// The events of a side the loop does not watch at all.
constexpr std::uint32_t kUnwatched = ~0U;

constexpr std::uint64_t kArrivedKey = 0;
constexpr std::uint64_t kWakeKey = 1;

// Which of a connection's descriptors an event is for; the key of an event is the connection's id shifted left by 2,
// with the side in the low bits.
enum class Side : std::uint64_t { Client = 0, Engine = 1, Datagrams = 2 };

std::uint64_t keyOf(std::uint64_t id, Side side) {
    return (id << 2) | static_cast<std::uint64_t>(side);
}

void closeIfOpen(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Closes a connection whose client closed it before saying anything, with a reset: the client's end then leaves at
// once instead of waiting out its time in TIME_WAIT, where another user's churn of such connections would take the
// ports every program's connections to this port need, the user's own among them.
void closeAbortively(int fd) {
    const linger now{.l_onoff = 1, .l_linger = 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
    close(fd);
}

bool isLoopback(const sockaddr_in& address) {
    return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

// The users who own the far ends of loopback sockets, asked of the kernel's socket diagnostics one socket at a time.
// Each answer is matched to its question: one that came too late for an earlier question must not name the owner of
// the next.
class SocketOwners {
public:
    SocketOwners()
        : fd_(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {
        // The kernel answers at once; this only bounds a surprise.
        const timeval limit{.tv_sec = 0, .tv_usec = 100'000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    }
    SocketOwners(const SocketOwners&) = delete;
    SocketOwners& operator=(const SocketOwners&) = delete;
    ~SocketOwners() { closeIfOpen(fd_); }

    // The owner of the TCP socket at `peer` connected to this port's at `local`, or of the UDP socket at `peer` that
    // sends to this port's at `local`; none when it cannot tell (the socket is gone).
    std::optional<uid_t> of(std::uint8_t protocol, const sockaddr_in& peer, const sockaddr_in& local) {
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
        // TCP looks up the socket that would take a segment from `local` to `peer`; UDP names the ends the other way.
        const bool tcp = protocol == IPPROTO_TCP;
        const auto& source = tcp ? peer : local;
        const auto& destination = tcp ? local : peer;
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
            // A UDP socket may be bound to any address.
            const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            if (found->id.idiag_sport != peer.sin_port ||
                (found->id.idiag_src[0] != peer.sin_addr.s_addr && found->id.idiag_src[0] != INADDR_ANY)) {
                return std::nullopt;
            }
            return found->idiag_uid;
        }
    }

private:
    int fd_;
    std::uint32_t sequence_ = 0;
};

// Loopback loses nothing and queues nothing, so congestion control has nothing to do there; a pacing one (the system's
// default may be BBR) still arms a timer for each burst sent, which costs the relay a good part of its time. Where the
// plain one cannot be had, the system's stays.
void plainCongestionControl(int fd) {
    static constexpr char kPlain[] = "reno";
    setsockopt(fd, IPPROTO_TCP, TCP_CONGESTION, kPlain, sizeof(kPlain) - 1);
}

// The length of a SOCKS5 address (type, address, port) at the start of `bytes`: 0 while incomplete, nothing for an
// unknown type. Trojan requests and frames carry addresses the same way.
std::optional<std::size_t> socksAddressLength(std::string_view bytes) {
    if (bytes.empty()) {
        return 0;
    }
    std::size_t length = 0;
    switch (bytes[0]) {
    case 0x01:
        length = 1 + 4 + 2;
        break;
    case 0x03:
        if (bytes.size() < 2) {
            return 0;
        }
        length = 1 + 1 + static_cast<unsigned char>(bytes[1]) + 2;
        break;
    case 0x04:
        length = 1 + 16 + 2;
        break;
    default:
        return std::nullopt;
    }
    return bytes.size() < length ? 0 : length;
}

// "host:port" of a SOCKS address, for an HTTP CONNECT; nothing for a name that could be read as more than a host.
std::optional<std::string> authorityOf(std::string_view address) {
    const auto port = std::to_string(static_cast<unsigned char>(address[address.size() - 2]) << 8 |
                                     static_cast<unsigned char>(address.back()));
    char text[INET6_ADDRSTRLEN] = {};
    switch (address[0]) {
    case 0x01:
        inet_ntop(AF_INET, address.data() + 1, text, sizeof(text));
        return std::string(text) + ":" + port;
    case 0x04:
        inet_ntop(AF_INET6, address.data() + 1, text, sizeof(text));
        return "[" + std::string(text) + "]:" + port;
    default: {
        const auto name = address.substr(2, address.size() - 4);
        const bool plain = !name.empty() && std::ranges::all_of(name, [](unsigned char c) {
            return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_';
        });
        return plain ? std::optional(std::string(name) + ":" + port) : std::nullopt;
    }
    }
}

std::string bigEndian16(std::size_t value) {
    return {static_cast<char>((value >> 8) & 0xff), static_cast<char>(value & 0xff)};
}

// 0.0.0.0:0, as a SOCKS5 address.
constexpr std::string_view kNoAddress("\x01\0\0\0\0\0\0", 7);

// A SOCKS5 reply with the address it binds, none by default.
std::string socks5Reply(char status, std::string_view address = kNoAddress) {
    return std::string{'\x05', status, '\x00'} + std::string(address);
}

constexpr char kSocks5Succeeded = 0x00;
constexpr char kSocks5Failed = 0x01;
constexpr char kSocks5CommandUnsupported = 0x07;
constexpr char kSocks5AddressUnsupported = 0x08;
constexpr char kTrojanAssociate = 0x03;

constexpr std::string_view kAuthenticationAsked = "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: "
                                                  "Basic realm=\"proxy\"\r\nContent-Length: 0\r\nConnection: "
                                                  "close\r\n\r\n";

std::string basicToken(const std::string& user, const std::string& password) {
    const auto pair = user + ":" + password;
    return QByteArray(pair.data(), static_cast<qsizetype>(pair.size())).toBase64().toStdString();
}

// A non-blocking connection under way to 127.0.0.1:port; -1 when none could be begun.
int connectLoopback(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    plainCongestionControl(fd);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// One way of a connection: bytes read from `from` wait in a pipe until `to` takes them.
struct Direction {
    int pipeRead = -1;
    int pipeWrite = -1;
    std::size_t inPipe = 0;
    std::size_t chunk = kChunk;
    bool readEnded = false;
    bool writeShut = false;
    bool wantsRead = false;
    bool wantsWrite = false;
};

// Held: through its handshake, waiting for the engine that replaces the one before.
enum class Stage { Greeting, SocksLogin, SocksRequest, HttpHead, Held, Connecting, Relaying, Datagrams };

struct Connection {
    std::uint64_t id = 0;
    std::string client;
    // A program of the user this process runs as.
    bool own = false;
    // The local user behind a loopback client, when known.
    std::optional<uid_t> owner;
    int clientFd = -1;
    int engineFd = -1;
    Stage stage = Stage::Greeting;
    Clock::time_point deadline;
    // What the client sent before the relay began, and what goes to the engine first; with datagrams, every frame
    // for the engine waits there. An HTTP client's head waits as it came until the engine it goes to is known.
    std::string head;
    std::string prelude;
    // Where a SOCKS client's connection goes ("host:port"), the SOCKS client's answer once the engine took its request,
    // and whether the engine's answer to the CONNECT made for it is still to be taken off the stream.
    std::string authority;
    std::string reply;
    bool awaitsAnswer = false;
    // An HTTP client's requests, each given the engine's login, until one turns into a tunnel.
    std::optional<ProxyRequestStream> requests;
    std::array<Direction, 2> directions;
    std::uint32_t clientEvents = 0;
    std::uint32_t engineEvents = 0;
    // The client closed its end; the place is its client's until the engine lets it go, or a new one of the same
    // client's needs it.
    std::optional<std::uint64_t> closedAs;
    // A UDP ASSOCIATE: this port's UDP socket for the client, where the client sends from (its port taken from the
    // first datagram when the request named none), and the engine's frames read but not yet passed on. A loopback
    // client's datagrams are taken only once one came from a socket of the user who asked for the association.
    int datagramFd = -1;
    sockaddr_in datagramClient{};
    bool datagramClientKnown = false;
    bool datagramSenderChecked = false;
    std::string fromEngine;
};

constexpr std::size_t kUp = 0;
constexpr std::size_t kDown = 1;

// "PROXY TCP4 <client> <this port's address> <client port> <this port>\r\n"; nothing when an address is unknown.
std::optional<std::string> proxyHeader(int client) {
    sockaddr_in peer{};
    sockaddr_in local{};
    socklen_t peerLength = sizeof(peer);
    socklen_t localLength = sizeof(local);
    char peerText[INET_ADDRSTRLEN] = {};
    char localText[INET_ADDRSTRLEN] = {};
    if (getpeername(client, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
        getsockname(client, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        inet_ntop(AF_INET, &peer.sin_addr, peerText, sizeof(peerText)) == nullptr ||
        inet_ntop(AF_INET, &local.sin_addr, localText, sizeof(localText)) == nullptr) {
        return std::nullopt;
    }
    return std::string("PROXY TCP4 ") + peerText + " " + localText + " " + std::to_string(ntohs(peer.sin_port)) + " " +
           std::to_string(ntohs(local.sin_port)) + "\r\n";
}

} // namespace

// Takes the port's new clients off the listener on a thread of its own and tells who they are, so that a client that
// only opens and closes connections as fast as it can keeps this thread busy, not the loop that serves everyone's
// connections. A client gone before it said anything is let go here.
class MixedPort::Acceptor {
public:
    struct Client {
        int fd = -1;
        // "user <uid>" for a loopback client whose user is known, "loopback" for one whose is not, else its address.
        std::string name;
        std::optional<uid_t> owner;
        // It sent something with its connect already.
        bool spoke = false;
    };

    explicit Acceptor(int listener)
        : listener_(listener)
        , stop_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
        , taken_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
        , arrived_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    Acceptor(const Acceptor&) = delete;
    Acceptor& operator=(const Acceptor&) = delete;
    ~Acceptor() {
        for (auto& client : waiting_) {
            closeIfOpen(client.fd);
        }
        closeIfOpen(epoll_);
        closeIfOpen(spare_);
        closeIfOpen(stop_);
        closeIfOpen(taken_);
        closeIfOpen(arrived_);
    }

    // Readable while clients wait for the loop.
    int arrived() const { return arrived_; }
    // The clients taken since the last call.
    std::vector<Client> take() {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(arrived_, &count, sizeof(count));
        std::lock_guard lock(mutex_);
        if (std::exchange(full_, false)) {
            signal(taken_);
        }
        return std::exchange(waiting_, {});
    }
    // Out of descriptors: the loop is asked to let go of a connection a client closed.
    bool roomWanted() { return roomWanted_.exchange(false); }

    void stop() { signal(stop_); }

    // Clients are taken while the loop keeps up with them, and waits for descriptors a while when none are left.
    void run() {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (epoll_ < 0) {
            return;
        }
        watch(stop_, EPOLLIN, EPOLL_CTL_ADD);
        watch(taken_, EPOLLIN, EPOLL_CTL_ADD);
        watch(listener_, EPOLLIN, EPOLL_CTL_ADD);
        bool outOfDescriptors = false;
        while (true) {
            std::array<epoll_event, 3> events{};
            const int ready = epoll_wait(epoll_, events.data(), events.size(), outOfDescriptors ? kPauseMs : -1);
            if (ready < 0 && errno != EINTR) {
                return;
            }
            for (const auto& event : std::span(events).first(std::max(ready, 0))) {
                if (event.data.fd == stop_) {
                    return;
                }
                if (event.data.fd == taken_) {
                    std::uint64_t count = 0;
                    [[maybe_unused]] const auto read = ::read(taken_, &count, sizeof(count));
                }
            }
            if (loopBehind()) {
                listen(false);
                continue;
            }
            listen(true);
            outOfDescriptors = !acceptSome();
            listen(!outOfDescriptors);
        }
    }

private:
    // How long a listener with clients no descriptor can take is left alone.
    static constexpr int kPauseMs = 50;
    // Clients taken that the loop has not yet: more wait in the system's queue, not as descriptors here.
    static constexpr std::size_t kWaitingLimit = 4 * kAcceptsPerEvent;

    static void signal(int eventFd) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(eventFd, &one, sizeof(one));
    }

    void watch(int fd, std::uint32_t events, int operation) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        epoll_ctl(epoll_, operation, fd, &event);
    }

    void listen(bool on) {
        if (listening_ != on) {
            listening_ = on;
            watch(listener_, on ? EPOLLIN : 0, EPOLL_CTL_MOD);
        }
    }

    // As many clients wait for the loop as may: the loop says when it took them.
    bool loopBehind() {
        std::lock_guard lock(mutex_);
        full_ = waiting_.size() >= kWaitingLimit;
        return full_;
    }

    // Takes the clients waiting, a burst at a time, and hands them to the loop; false when clients wait that no
    // descriptor can take.
    bool acceptSome() {
        std::vector<Client> clients;
        const bool taken = takeWaiting(clients);
        if (!clients.empty()) {
            {
                std::lock_guard lock(mutex_);
                std::ranges::move(clients, std::back_inserter(waiting_));
            }
            signal(arrived_);
        }
        return taken;
    }

    bool takeWaiting(std::vector<Client>& clients) {
        for (int taken = 0; taken < kAcceptsPerEvent; ++taken) {
            sockaddr_in peer{};
            socklen_t length = sizeof(peer);
            const int fd =
                accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                if (auto client = identify(fd, peer)) {
                    clients.push_back(std::move(*client));
                }
                continue;
            }
            // Out of descriptors the kernel says so before it looks whether anyone waits.
            if (errno == EMFILE || errno == ENFILE) {
                roomWanted_ = true;
                signal(arrived_);
                if (shedOne()) {
                    continue;
                }
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            // Nothing more waiting, or a client that left before it was taken.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return true;
            }
        }
        return true;
    }

    // Who the client is; nothing when it is gone already, as one that only opens and closes connections.
    std::optional<Client> identify(int fd, const sockaddr_in& peer) {
        char first = 0;
        const auto spoke = recv(fd, &first, 1, MSG_PEEK);
        if (spoke == 0) {
            closeAbortively(fd);
            return std::nullopt;
        }
        Client client{.fd = fd, .name = {}, .owner = std::nullopt, .spoke = spoke > 0};
        if (isLoopback(peer)) {
            sockaddr_in local{};
            socklen_t length = sizeof(local);
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
            client.owner = owners_.of(IPPROTO_TCP, peer, local);
            client.name = client.owner ? "user " + std::to_string(*client.owner) : "loopback";
        } else {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text));
            client.name = text;
        }
        return client;
    }

    // Out of descriptors: the waiting client is taken with the one kept spare and let go at once, so it does not wake
    // this thread again and again. False once none waits, or none can be taken.
    bool shedOne() {
        closeIfOpen(spare_);
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        errno = error;
        return fd >= 0;
    }

    int listener_;
    int stop_;
    // Signalled by the loop when it took the clients waiting while as many waited as may.
    int taken_;
    int arrived_;
    int epoll_ = -1;
    bool listening_ = true;
    // Kept open to take and drop a client while the process is out of descriptors.
    int spare_ = -1;
    SocketOwners owners_;
    std::atomic<bool> roomWanted_{false};
    std::mutex mutex_;
    std::vector<Client> waiting_;
    bool full_ = false;
};

class MixedPort::Loop {
public:
    Loop(MixedPort& port, Acceptor& acceptor, std::optional<Login> login, bool announceClient)
        : port_(port)
        , acceptor_(acceptor)
        , login_(std::move(login))
        , announceClient_(announceClient)
        , ownUser_("user " + std::to_string(geteuid())) {
        if (login_) {
            basicToken_ = basicToken(login_->user, login_->password);
        }
        followDescriptorLimit();
    }

    ~Loop() {
        for (auto& [id, connection] : connections_) {
            release(*connection);
        }
        closeIfOpen(epoll_);
    }

    void run() {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        if (epoll_ < 0) {
            return;
        }
        watch(acceptor_.arrived(), EPOLLIN, kArrivedKey, EPOLL_CTL_ADD);
        watch(port_.wake_, EPOLLIN, kWakeKey, EPOLL_CTL_ADD);
        std::array<epoll_event, 64> events{};
        while (true) {
            const int ready = epoll_wait(epoll_, events.data(), events.size(), timeoutMs());
            if (ready < 0 && errno != EINTR) {
                return;
            }
            for (int i = 0; i < ready; ++i) {
                const auto key = events[i].data.u64;
                if (key == kWakeKey) {
                    if (port_.closing_.load()) {
                        return;
                    }
                    std::uint64_t count = 0;
                    [[maybe_unused]] const auto read = ::read(port_.wake_, &count, sizeof(count));
                    connectHeld();
                    continue;
                }
                if (key == kArrivedKey) {
                    followDescriptorLimit();
                    if (acceptor_.roomWanted() && !endOldestClosedOfOthers()) {
                        endOldestClosedOf(ownUser_);
                    }
                    for (auto& client : acceptor_.take()) {
                        admit(client);
                    }
                    continue;
                }
                const auto found = connections_.find(key >> 2);
                if (found != connections_.end()) {
                    serve(*found->second, static_cast<Side>(key & 3), events[i].events);
                }
            }
            dropLate();
        }
    }

private:
    // What one client holds.
    struct Share {
        // Every connection of its, by id: the newest last.
        std::set<std::uint64_t> held;
        // Those it closed, in the order it closed them.
        std::map<std::uint64_t, std::uint64_t> closed;
    };

    void watch(int fd, std::uint32_t events, std::uint64_t key, int operation) {
        epoll_event event{};
        event.events = events;
        event.data.u64 = key;
        epoll_ctl(epoll_, operation, fd, &event);
    }

    // Until the next handshake deadline, or the next look at the descriptor limit while connections are held; for
    // ever when nothing waits.
    int timeoutMs() const {
        auto next = deadlines_.empty() ? Clock::time_point::max() : deadlines_.begin()->first;
        if (!connections_.empty()) {
            next = std::min(next, limitCheckedAt_ + kLimitCheckPeriod);
        }
        if (next == Clock::time_point::max()) {
            return -1;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
    }

    void dropLate() {
        const auto now = Clock::now();
        while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
            const auto id = deadlines_.begin()->second;
            deadlines_.erase(deadlines_.begin());
            if (const auto found = connections_.find(id); found != connections_.end()) {
                end(*found->second);
            }
        }
        if (!connections_.empty() && now >= limitCheckedAt_ + kLimitCheckPeriod) {
            followDescriptorLimit();
        }
    }

    // Takes the limits the descriptor limit now allows; one lowered under what the port holds makes it let go of the
    // connections the clients closed, the others' first, then of the newest of the client over its share, or of the
    // largest, until the rest of the process has room.
    void followDescriptorLimit() {
        limitCheckedAt_ = Clock::now();
        rlimit descriptors{};
        if (getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur == descriptorLimit_) {
            return;
        }
        descriptorLimit_ = descriptors.rlim_cur;
        limits_ = limitsFor(descriptorLimit_);
        port_.connections_.store(limits_.connections, std::memory_order_relaxed);
        port_.perClient_.store(limits_.perClient, std::memory_order_relaxed);
        port_.others_.store(limits_.others, std::memory_order_relaxed);
        while (connections_.size() > limits_.connections &&
               (endOldestClosedOfOthers() || endOldestClosedOf(ownUser_))) {
        }
        while (true) {
            auto over = std::ranges::find_if(clients_, [this](const auto& client) {
                return client.first != ownUser_ && client.second.held.size() > limits_.perClient;
            });
            if (over == clients_.end() && othersHeld_ > limits_.others) {
                over = largestOther();
            }
            if (over == clients_.end() && connections_.size() > limits_.connections) {
                over = std::ranges::max_element(clients_, {},
                                                [](const auto& client) { return client.second.held.size(); });
            }
            if (over == clients_.end()) {
                return;
            }
            end(*connections_.at(*over->second.held.rbegin()));
        }
    }

    std::size_t heldBy(const std::string& client) const {
        const auto share = clients_.find(client);
        return share == clients_.end() ? 0 : share->second.held.size();
    }

    std::map<std::string, Share>::iterator largestOther() {
        auto largest = clients_.end();
        for (auto client = clients_.begin(); client != clients_.end(); ++client) {
            if (client->first != ownUser_ &&
                (largest == clients_.end() || client->second.held.size() > largest->second.held.size())) {
                largest = client;
            }
        }
        return largest;
    }

    // Ends the connection `client` closed first; false when it closed none.
    bool endOldestClosedOf(const std::string& client) {
        const auto share = clients_.find(client);
        if (share == clients_.end() || share->second.closed.empty()) {
            return false;
        }
        end(*connections_.at(share->second.closed.begin()->second));
        return true;
    }

    bool endOldestClosedOfOthers() {
        if (othersClosed_.empty()) {
            return false;
        }
        end(*connections_.at(othersClosed_.begin()->second));
        return true;
    }

    // Room for one more connection of `client`'s, made by ending connections it closed, or any other client closed;
    // the user's own programs also take the place of another client's newest connection. False when there is none.
    bool makeRoomFor(const std::string& client) {
        const bool own = client == ownUser_;
        while (heldBy(client) >= (own ? limits_.connections : limits_.perClient)) {
            if (!endOldestClosedOf(client)) {
                return false;
            }
        }
        while (!own && othersHeld_ >= limits_.others) {
            if (!endOldestClosedOf(client) && !endOldestClosedOfOthers()) {
                return false;
            }
        }
        while (connections_.size() >= limits_.connections) {
            if (endOldestClosedOfOthers() || (own && endOldestClosedOf(client))) {
                continue;
            }
            const auto other = own ? largestOther() : clients_.end();
            if (other == clients_.end()) {
                return false;
            }
            end(*connections_.at(*other->second.held.rbegin()));
        }
        return true;
    }

    void admit(Acceptor::Client& client) {
        const int fd = std::exchange(client.fd, -1);
        // Descriptors are handed out lowest first: one this high leaves the rest of the process too few, whatever
        // the port counted on.
        const bool crowded = static_cast<rlim_t>(fd) + kDescriptorsPerConnection + kSpareDescriptors > descriptorLimit_;
        if (crowded || !makeRoomFor(client.name)) {
            close(fd);
            return;
        }
        auto connection = std::make_unique<Connection>();
        connection->id = nextId_++;
        connection->own = client.name == ownUser_;
        connection->owner = client.owner;
        clients_[client.name].held.insert(connection->id);
        othersHeld_ += connection->own ? 0 : 1;
        connection->client = std::move(client.name);
        connection->clientFd = fd;
        connection->deadline = Clock::now() + kHandshakeLimit;
        deadlines_.emplace(connection->deadline, connection->id);
        connection->clientEvents = EPOLLIN;
        watch(fd, EPOLLIN, keyOf(connection->id, Side::Client), EPOLL_CTL_ADD);
        auto& admitted = *connections_.emplace(connection->id, std::move(connection)).first->second;
        // What the client sent with its connect is read now, not after a round of everyone else's events.
        if (client.spoke) {
            readHandshake(admitted);
        }
    }

    void end(Connection& connection) {
        const auto id = connection.id;
        deadlines_.erase({connection.deadline, id});
        leaveClient(connection);
        release(connection);
        connections_.erase(id);
    }

    void leaveClient(const Connection& connection) {
        if (auto share = clients_.find(connection.client); share != clients_.end()) {
            share->second.held.erase(connection.id);
            if (connection.closedAs) {
                share->second.closed.erase(*connection.closedAs);
            }
            if (share->second.held.empty()) {
                clients_.erase(share);
            }
        }
        if (!connection.own) {
            --othersHeld_;
            if (connection.closedAs) {
                othersClosed_.erase(*connection.closedAs);
            }
        }
    }

    // The client closed its end; the engine may still answer a half-closed one for a moment.
    void clientClosed(Connection& connection) {
        if (connection.closedAs) {
            return;
        }
        connection.closedAs = nextClosed_++;
        clients_[connection.client].closed.emplace(*connection.closedAs, connection.id);
        if (!connection.own) {
            othersClosed_.emplace(*connection.closedAs, connection.id);
        }
    }

    static void release(Connection& connection) {
        closeIfOpen(connection.clientFd);
        closeIfOpen(connection.engineFd);
        closeIfOpen(connection.datagramFd);
        for (auto& direction : connection.directions) {
            closeIfOpen(direction.pipeRead);
            closeIfOpen(direction.pipeWrite);
        }
    }

    void serve(Connection& connection, Side side, std::uint32_t events) {
        const bool fromClient = side == Side::Client;
        switch (connection.stage) {
        case Stage::Greeting:
        case Stage::SocksLogin:
        case Stage::SocksRequest:
        case Stage::HttpHead:
            if (fromClient) {
                readHandshake(connection);
            }
            return;
        case Stage::Held:
            // A client that gave up waiting.
            if (fromClient && (events & (EPOLLERR | EPOLLHUP)) != 0) {
                end(connection);
            }
            return;
        case Stage::Connecting:
            if (side == Side::Engine && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0) {
                engineConnected(connection);
            }
            return;
        case Stage::Datagrams:
            serveDatagrams(connection, side, events);
            return;
        case Stage::Relaying: {
            const auto id = connection.id;
            relay(connection);
            // A socket that hung up or failed while neither way waits on it would be reported again and again. One
            // that only hung up goes unwatched while what it sent still waits for the other side, which gets all of
            // it first: ending there cut off the tail of a download whose client read slower than the engine sent.
            const auto still = connections_.find(id);
            if (still != connections_.end() && (events & (EPOLLERR | EPOLLHUP)) != 0 &&
                (fromClient ? still->second->clientEvents : still->second->engineEvents) == 0) {
                const auto& from = still->second->directions[fromClient ? kUp : kDown];
                if ((events & EPOLLERR) == 0 && (from.inPipe > 0 || !from.readEnded)) {
                    unwatch(*still->second, side);
                } else {
                    end(*still->second);
                }
            }
            return;
        }
        }
    }

    // Reads no further than the handshake: what follows it (a request's body) waits in the socket for the relay.
    void readHandshake(Connection& connection) {
        const auto id = connection.id;
        char buffer[4096];
        while (true) {
            const auto got = recv(connection.clientFd, buffer, sizeof(buffer), 0);
            if (got == 0) {
                closeAbortively(std::exchange(connection.clientFd, -1));
                end(connection);
                return;
            }
            if (got < 0 && errno != EAGAIN && errno != EINTR) {
                end(connection);
                return;
            }
            if (got < 0) {
                return;
            }
            connection.head.append(buffer, static_cast<std::size_t>(got));
            advance(connection);
            const auto still = connections_.find(id);
            if (still == connections_.end() || still->second->stage == Stage::Held ||
                still->second->stage == Stage::Connecting) {
                return;
            }
            if (connection.head.size() > kHeadLimit) {
                end(connection);
                return;
            }
        }
    }

    // Moves the handshake on as far as what the client sent allows.
    void advance(Connection& connection) {
        auto& head = connection.head;
        if (head.empty()) {
            return;
        }
        const auto first = static_cast<unsigned char>(head[0]);
        if (connection.stage == Stage::Greeting && first == 0x04) {
            advanceSocks4(connection);
        } else if (connection.stage != Stage::HttpHead && (first == 0x05 || connection.stage != Stage::Greeting)) {
            advanceSocks5(connection);
        } else {
            advanceHttp(connection);
        }
    }

    static std::string trojanRequest(const std::string& password, char command, std::string_view address) {
        const auto key = QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha224);
        return key.toHex().toStdString() + "\r\n" + command + std::string(address) + "\r\n";
    }

    // Version, command, port, IPv4 address, user id ending in 0; an address 0.0.0.x (x > 0) is followed by a host
    // name ending in 0 (SOCKS4a).
    void advanceSocks4(Connection& connection) {
        auto& head = connection.head;
        if (login_) {
            // SOCKS4 has no password.
            end(connection);
            return;
        }
        const auto userEnd = head.size() < 9 ? std::string::npos : head.find('\0', 8);
        if (userEnd == std::string::npos) {
            return;
        }
        const auto port = head.substr(2, 2);
        const auto ip = head.substr(4, 4);
        const bool named = ip.compare(0, 3, std::string(3, '\0')) == 0 && ip[3] != 0;
        std::string address = '\x01' + ip + port;
        std::size_t requestLength = userEnd + 1;
        if (named) {
            const auto hostEnd = head.find('\0', userEnd + 1);
            if (hostEnd == std::string::npos) {
                return;
            }
            const auto host = head.substr(userEnd + 1, hostEnd - userEnd - 1);
            if (host.empty() || host.size() > 255) {
                end(connection);
                return;
            }
            address = std::string{'\x03', static_cast<char>(host.size())} + host + port;
            requestLength = hostEnd + 1;
        }
        if (head[1] != 0x01) {
            // Only CONNECT.
            sendSmall(connection, std::string{'\x00', '\x5b'} + port + ip);
            end(connection);
            return;
        }
        connection.reply = std::string{'\x00', '\x5a'} + port + ip;
        const auto rest = head.substr(requestLength);
        head.clear();
        connectThroughHttp(connection, address, rest, std::string{'\x00', '\x5b'} + port + ip);
    }

    void advanceSocks5(Connection& connection) {
        auto& head = connection.head;
        if (connection.stage == Stage::Greeting) {
            // Version, method count, methods.
            if (head.size() < 2 || head.size() < 2u + static_cast<unsigned char>(head[1])) {
                return;
            }
            const std::size_t greeting = 2u + static_cast<unsigned char>(head[1]);
            const char wanted = login_ ? '\x02' : '\x00';
            if (std::string_view(head).substr(2, greeting - 2).find(wanted) == std::string_view::npos) {
                sendSmall(connection, std::string_view("\x05\xff", 2));
                end(connection);
                return;
            }
            sendSmall(connection, std::string{'\x05', wanted});
            head.erase(0, greeting);
            connection.stage = login_ ? Stage::SocksLogin : Stage::SocksRequest;
        }
        if (connection.stage == Stage::SocksLogin) {
            // Version 1, user, password.
            if (head.size() < 2) {
                return;
            }
            const std::size_t userLength = static_cast<unsigned char>(head[1]);
            if (head.size() < 3 + userLength) {
                return;
            }
            const std::size_t passwordLength = static_cast<unsigned char>(head[2 + userLength]);
            const std::size_t loginLength = 3 + userLength + passwordLength;
            if (head.size() < loginLength) {
                return;
            }
            const std::string_view sent(head);
            const bool accepted = head[0] == 0x01 && sameSecret(sent.substr(2, userLength), login_->user) &&
                                  sameSecret(sent.substr(3 + userLength, passwordLength), login_->password);
            sendSmall(connection, accepted ? std::string_view("\x01\x00", 2) : std::string_view("\x01\x01", 2));
            if (!accepted) {
                end(connection);
                return;
            }
            head.erase(0, loginLength);
            connection.stage = Stage::SocksRequest;
        }
        // Version, command, reserved, address.
        if (head.size() < 4) {
            return;
        }
        const auto addressLength = socksAddressLength(std::string_view(head).substr(3));
        if (!addressLength || head[0] != 0x05) {
            sendSmall(connection, socks5Reply(head[0] != 0x05 ? kSocks5Failed : kSocks5AddressUnsupported));
            end(connection);
            return;
        }
        if (*addressLength == 0) {
            return;
        }
        const auto address = head.substr(3, *addressLength);
        const auto rest = head.substr(3 + *addressLength);
        const char command = head[1];
        head.clear();
        if (command == 0x01) {
            connection.reply = socks5Reply(kSocks5Succeeded);
            connectThroughHttp(connection, address, rest, socks5Reply(kSocks5AddressUnsupported));
        } else if (command == 0x03) {
            associate(connection, address);
        } else {
            sendSmall(connection, socks5Reply(kSocks5CommandUnsupported));
            end(connection);
        }
    }

    // A SOCKS client's connection goes through the engine's HTTP inbound, which checks a sharing login again.
    void connectThroughHttp(Connection& connection, std::string_view address, std::string_view rest,
                            std::string_view refusal) {
        const auto authority = authorityOf(address);
        if (!authority) {
            sendSmall(connection, refusal);
            end(connection);
            return;
        }
        connection.authority = *authority;
        connection.prelude = rest;
        connection.awaitsAnswer = true;
        startEngine(connection);
    }

    // A UDP socket beside the address the client reached; the client's datagrams are taken from its address only,
    // and from the port it named, if any, else the one it first sends from.
    void associate(Connection& connection, std::string_view requested) {
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        socklen_t peerLength = sizeof(connection.datagramClient);
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        connection.datagramFd = fd;
        if (fd < 0 || getsockname(connection.clientFd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            getpeername(connection.clientFd, reinterpret_cast<sockaddr*>(&connection.datagramClient), &peerLength) !=
                0) {
            sendSmall(connection, socks5Reply(kSocks5Failed));
            end(connection);
            return;
        }
        local.sin_port = 0;
        if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            sendSmall(connection, socks5Reply(kSocks5Failed));
            end(connection);
            return;
        }
        // The port is the address's last two bytes, whatever its type.
        std::memcpy(&connection.datagramClient.sin_port, requested.data() + requested.size() - 2, 2);
        connection.datagramClientKnown = connection.datagramClient.sin_port != 0;
        std::string bound(1, '\x01');
        bound.append(reinterpret_cast<const char*>(&local.sin_addr), 4);
        bound.append(reinterpret_cast<const char*>(&local.sin_port), 2);
        connection.reply = socks5Reply(kSocks5Succeeded, bound);
        startEngine(connection);
    }

    // The head is read through here only to check the client's login: it goes to the engine as it came, with the
    // engine's login given it then.
    void advanceHttp(Connection& connection) {
        connection.stage = Stage::HttpHead;
        ProxyRequestStream check({}, login_ ? std::optional(basicToken_) : std::nullopt);
        std::string checked;
        switch (check.take(connection.head, checked)) {
        case ProxyRequestStream::Outcome::Going:
            if (check.heads() > 0) {
                startEngine(connection);
            }
            return;
        case ProxyRequestStream::Outcome::LoginRefused:
            sendSmall(connection, kAuthenticationAsked);
            end(connection);
            return;
        case ProxyRequestStream::Outcome::Malformed:
            end(connection);
            return;
        }
    }

    // A short answer during the handshake; a client whose buffer cannot take a few bytes is gone.
    static void sendSmall(Connection& connection, std::string_view bytes) {
        send(connection.clientFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    void startEngine(Connection& connection) {
        deadlines_.erase({connection.deadline, connection.id});
        const auto engine = port_.engine();
        if (engine.held) {
            connection.stage = Stage::Held;
            connection.deadline = Clock::now() + kHandshakeLimit;
            deadlines_.emplace(connection.deadline, connection.id);
            setEvents(connection, Side::Client, 0);
            held_.push_back(connection.id);
            return;
        }
        connectEngine(connection, engine.inbounds);
    }

    // The engine is back: the connections that waited for it go to it.
    void connectHeld() {
        const auto engine = port_.engine();
        if (engine.held) {
            return;
        }
        for (const auto id : std::exchange(held_, {})) {
            if (const auto found = connections_.find(id); found != connections_.end()) {
                deadlines_.erase({found->second->deadline, id});
                connectEngine(*found->second, engine.inbounds);
            }
        }
    }

    // What the engine hears first is made for the engine it reaches, whose login it carries. Only UDP associations go
    // through the trojan inbound.
    void connectEngine(Connection& connection, const Inbounds& inbounds) {
        std::string first;
        if (announceClient_) {
            // Always sent first, so a header the client itself sends cannot pass for ours.
            const auto header = proxyHeader(connection.clientFd);
            if (!header) {
                connection.stage = Stage::Relaying;
                end(connection);
                return;
            }
            first = *header;
        }
        const bool datagrams = connection.datagramFd >= 0;
        const auto login = basicToken(inbounds.user, inbounds.password);
        if (datagrams) {
            // The address of an association's request means nothing to the engine; each frame carries its own.
            first += trojanRequest(inbounds.password, kTrojanAssociate, kNoAddress);
        } else if (!connection.authority.empty()) {
            first += "CONNECT " + connection.authority + " HTTP/1.1\r\nHost: " + connection.authority +
                     "\r\nProxy-Authorization: Basic " + login + "\r\n\r\n";
        } else {
            connection.requests.emplace(login, login_ ? std::optional(basicToken_) : std::nullopt);
            // Checked whole during the handshake.
            connection.requests->take(std::exchange(connection.head, {}), first);
        }
        connection.prelude.insert(0, first);
        connection.engineFd = connectLoopback(datagrams ? inbounds.udpPort : inbounds.httpPort);
        if (connection.engineFd < 0) {
            connection.stage = Stage::Relaying;
            end(connection);
            return;
        }
        connection.stage = Stage::Connecting;
        connection.deadline = Clock::now() + kHandshakeLimit;
        deadlines_.emplace(connection.deadline, connection.id);
        // Nothing more is read from the client until the engine takes it.
        setEvents(connection, Side::Client, 0);
        connection.engineEvents = EPOLLOUT;
        watch(connection.engineFd, EPOLLOUT, keyOf(connection.id, Side::Engine), EPOLL_CTL_ADD);
    }

    void engineConnected(Connection& connection) {
        int error = 0;
        socklen_t length = sizeof(error);
        getsockopt(connection.engineFd, SOL_SOCKET, SO_ERROR, &error, &length);
        deadlines_.erase({connection.deadline, connection.id});
        connection.stage = Stage::Relaying;
        if (error != 0) {
            end(connection);
            return;
        }
        const int on = 1;
        setsockopt(connection.clientFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        setsockopt(connection.engineFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        if (connection.datagramFd >= 0) {
            connection.stage = Stage::Datagrams;
            sendSmall(connection, connection.reply);
            watch(connection.datagramFd, EPOLLIN, keyOf(connection.id, Side::Datagrams), EPOLL_CTL_ADD);
            setEvents(connection, Side::Client, EPOLLIN);
            flushFrames(connection);
            return;
        }
        for (auto& direction : connection.directions) {
            int ends[2];
            if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
                end(connection);
                return;
            }
            direction.pipeRead = ends[0];
            direction.pipeWrite = ends[1];
        }
        relay(connection);
    }

    void relay(Connection& connection) {
        if (!sendPrelude(connection) || (connection.awaitsAnswer && !takeAnswer(connection))) {
            end(connection);
            return;
        }
        for (const auto index : {kUp, kDown}) {
            if (!pump(connection, index)) {
                end(connection);
                return;
            }
        }
        auto& up = connection.directions[kUp];
        auto& down = connection.directions[kDown];
        if (up.writeShut && down.writeShut) {
            end(connection);
            return;
        }
        if (up.readEnded) {
            clientClosed(connection);
        }
        const bool preludeWaits = !connection.prelude.empty();
        setEvents(connection, Side::Client,
                  (up.wantsRead && !preludeWaits ? EPOLLIN : 0u) | (down.wantsWrite ? EPOLLOUT : 0u));
        setEvents(connection, Side::Engine,
                  (down.wantsRead ? EPOLLIN : 0u) | (up.wantsWrite || preludeWaits ? EPOLLOUT : 0u));
    }

    static bool sendPrelude(Connection& connection) {
        while (!connection.prelude.empty()) {
            const auto sent =
                send(connection.engineFd, connection.prelude.data(), connection.prelude.size(), MSG_NOSIGNAL);
            if (sent < 0) {
                return errno == EAGAIN || errno == EINTR;
            }
            connection.prelude.erase(0, static_cast<std::size_t>(sent));
        }
        return true;
    }

    // The engine's answer to the CONNECT made for a SOCKS client is taken off the stream once whole, and the client
    // told to go on; false when the engine refused.
    static bool takeAnswer(Connection& connection) {
        char answer[512];
        const auto got = recv(connection.engineFd, answer, sizeof(answer), MSG_PEEK);
        if (got <= 0) {
            return got < 0 && (errno == EAGAIN || errno == EINTR);
        }
        const std::string_view seen(answer, static_cast<std::size_t>(got));
        const auto end = seen.find("\r\n\r\n");
        if (end == std::string_view::npos) {
            return seen.size() < sizeof(answer);
        }
        if (!seen.starts_with("HTTP/1.1 200") && !seen.starts_with("HTTP/1.0 200")) {
            return false;
        }
        recv(connection.engineFd, answer, end + 4, 0);
        connection.awaitsAnswer = false;
        sendSmall(connection, std::exchange(connection.reply, {}));
        return true;
    }

    // An HTTP client's requests: read here and given the engine's login on their way through the prelude, until one
    // turns into a tunnel, which then moves kernel to kernel.
    bool pumpRequests(Connection& connection) {
        static thread_local std::array<char, kChunk> buffer;
        auto& up = connection.directions[kUp];
        for (int moves = 0; moves < kMovesPerEvent; ++moves) {
            if (!sendPrelude(connection)) {
                return false;
            }
            if (!connection.prelude.empty()) {
                up.wantsWrite = true;
                return true;
            }
            if (connection.requests->tunnelling()) {
                return pump(connection, kUp);
            }
            if (up.readEnded) {
                if (!up.writeShut) {
                    shutdown(connection.engineFd, SHUT_WR);
                    up.writeShut = true;
                }
                return true;
            }
            const auto got = recv(connection.clientFd, buffer.data(), buffer.size(), 0);
            if (got == 0) {
                up.readEnded = true;
                continue;
            }
            if (got < 0) {
                up.wantsRead = errno == EAGAIN || errno == EINTR;
                return up.wantsRead;
            }
            port_.uplink_.fetch_add(got, std::memory_order_relaxed);
            // A later request without the client's login ends the connection: an answer of the port's own could land
            // amid the engine's answer to the one before.
            if (connection.requests->take(std::string_view(buffer.data(), static_cast<std::size_t>(got)),
                                          connection.prelude) != ProxyRequestStream::Outcome::Going) {
                return false;
            }
        }
        up.wantsRead = connection.prelude.empty();
        up.wantsWrite = !connection.prelude.empty();
        return true;
    }

    // Moves what it can one way; false when the connection failed.
    bool pump(Connection& connection, std::size_t index) {
        auto& direction = connection.directions[index];
        const int from = index == kUp ? connection.clientFd : connection.engineFd;
        const int to = index == kUp ? connection.engineFd : connection.clientFd;
        auto& counter = index == kUp ? port_.uplink_ : port_.downlink_;
        direction.wantsRead = false;
        direction.wantsWrite = false;
        if (index == kUp && connection.requests && !connection.requests->tunnelling()) {
            return pumpRequests(connection);
        }
        // The client's bytes wait while the prelude is not through; the engine's while its answer to the CONNECT made
        // for the client is not whole.
        if (index == kUp ? !connection.prelude.empty() : connection.awaitsAnswer) {
            direction.wantsRead = index == kDown;
            return true;
        }
        for (int moves = 0; moves < kMovesPerEvent; ++moves) {
            if (direction.inPipe > 0) {
                const auto moved = splice(direction.pipeRead, nullptr, to, nullptr, direction.inPipe,
                                          SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
                if (moved > 0) {
                    direction.inPipe -= static_cast<std::size_t>(moved);
                    counter.fetch_add(moved, std::memory_order_relaxed);
                    continue;
                }
                if (moved < 0 && (errno == EAGAIN || errno == EINTR)) {
                    direction.wantsWrite = true;
                    return true;
                }
                return false;
            }
            if (direction.readEnded) {
                // Half-close: the other side may still answer.
                if (!direction.writeShut) {
                    shutdown(to, SHUT_WR);
                    direction.writeShut = true;
                }
                return true;
            }
            const auto got =
                splice(from, nullptr, direction.pipeWrite, nullptr, direction.chunk, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
            if (got > 0) {
                direction.inPipe = static_cast<std::size_t>(got);
                // A full pipe: a bulk transfer, which fewer, larger moves serve better.
                if (direction.chunk == kChunk && direction.inPipe == kChunk &&
                    fcntl(direction.pipeWrite, F_SETPIPE_SZ, static_cast<int>(kBulkChunk)) >= 0) {
                    direction.chunk = kBulkChunk;
                }
                continue;
            }
            if (got == 0) {
                direction.readEnded = true;
                continue;
            }
            if (errno == EAGAIN || errno == EINTR) {
                direction.wantsRead = true;
                return true;
            }
            return false;
        }
        // Given way to the others: the level-triggered wait brings it back.
        direction.wantsRead = direction.inPipe == 0 && !direction.readEnded;
        direction.wantsWrite = direction.inPipe > 0;
        return true;
    }

    // An association lives as long as its client's connection; datagrams go both ways meanwhile, each a trojan frame
    // (address, length, CRLF, payload) towards the engine.
    void serveDatagrams(Connection& connection, Side side, std::uint32_t events) {
        switch (side) {
        case Side::Client: {
            char ignored[512];
            const auto got = recv(connection.clientFd, ignored, sizeof(ignored), 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                end(connection);
            }
            return;
        }
        case Side::Datagrams:
            takeDatagrams(connection);
            flushFrames(connection);
            return;
        case Side::Engine:
            if ((events & EPOLLOUT) != 0) {
                flushFrames(connection);
            }
            if ((events & (EPOLLIN | EPOLLERR | EPOLLHUP)) != 0) {
                passFrames(connection);
            }
            return;
        }
    }

    // Any local user can send to the association's socket, whose port every user can read in the system's tables: the
    // first datagram of a loopback client's is taken only from a socket of the user who asked for the association.
    bool fromTheClientsUser(Connection& connection, const sockaddr_in& from) {
        if (connection.datagramSenderChecked || !isLoopback(from)) {
            return true;
        }
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        getsockname(connection.datagramFd, reinterpret_cast<sockaddr*>(&local), &length);
        const auto sender = owners_.of(IPPROTO_UDP, from, local);
        connection.datagramSenderChecked = sender && sender == connection.owner;
        return connection.datagramSenderChecked;
    }

    void takeDatagrams(Connection& connection) {
        static thread_local std::array<char, 65536> datagram;
        for (int taken = 0; taken < kMovesPerEvent; ++taken) {
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const auto got = recvfrom(connection.datagramFd, datagram.data(), datagram.size(), 0,
                                      reinterpret_cast<sockaddr*>(&from), &length);
            if (got < 0) {
                return;
            }
            auto& client = connection.datagramClient;
            if (from.sin_addr.s_addr != client.sin_addr.s_addr ||
                (connection.datagramClientKnown && from.sin_port != client.sin_port) ||
                !fromTheClientsUser(connection, from)) {
                continue;
            }
            client.sin_port = from.sin_port;
            connection.datagramClientKnown = true;
            // Reserved, fragment (unfragmented only), address, payload.
            const std::string_view sent(datagram.data(), static_cast<std::size_t>(got));
            const auto addressLength = sent.size() < 4 ? std::nullopt : socksAddressLength(sent.substr(3));
            if (!addressLength || *addressLength == 0 || sent[2] != 0) {
                continue;
            }
            const auto payload = sent.substr(3 + *addressLength);
            if (connection.prelude.size() + payload.size() > kDatagramBacklog) {
                continue;
            }
            connection.prelude.append(sent.substr(3, *addressLength));
            connection.prelude.append(bigEndian16(payload.size()));
            connection.prelude.append("\r\n");
            connection.prelude.append(payload);
            port_.uplink_.fetch_add(static_cast<std::int64_t>(payload.size()), std::memory_order_relaxed);
        }
    }

    void flushFrames(Connection& connection) {
        if (!sendPrelude(connection)) {
            end(connection);
            return;
        }
        setEvents(connection, Side::Engine, EPOLLIN | (connection.prelude.empty() ? 0u : EPOLLOUT));
    }

    // Each whole frame of the engine's goes to the client as a datagram; one the client cannot take now is dropped.
    void passFrames(Connection& connection) {
        auto& frames = connection.fromEngine;
        char chunk[16384];
        const auto got = recv(connection.engineFd, chunk, sizeof(chunk), 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            end(connection);
            return;
        }
        if (got > 0) {
            frames.append(chunk, static_cast<std::size_t>(got));
        }
        std::size_t at = 0;
        while (true) {
            const std::string_view rest = std::string_view(frames).substr(at);
            const auto addressLength = socksAddressLength(rest);
            if (!addressLength) {
                end(connection);
                return;
            }
            if (*addressLength == 0 || rest.size() < *addressLength + 4) {
                break;
            }
            const auto payloadLength = static_cast<std::size_t>(static_cast<unsigned char>(rest[*addressLength])) << 8 |
                                       static_cast<unsigned char>(rest[*addressLength + 1]);
            if (rest.substr(*addressLength + 2, 2) != "\r\n") {
                end(connection);
                return;
            }
            const auto frameLength = *addressLength + 4 + payloadLength;
            if (rest.size() < frameLength) {
                break;
            }
            if (connection.datagramClientKnown) {
                auto datagram = std::string(3, '\0');
                datagram.append(rest.substr(0, *addressLength));
                datagram.append(rest.substr(*addressLength + 4, payloadLength));
                if (sendto(connection.datagramFd, datagram.data(), datagram.size(), 0,
                           reinterpret_cast<const sockaddr*>(&connection.datagramClient),
                           sizeof(connection.datagramClient)) >= 0) {
                    port_.downlink_.fetch_add(static_cast<std::int64_t>(payloadLength), std::memory_order_relaxed);
                }
            }
            at += frameLength;
        }
        frames.erase(0, at);
        if (frames.size() > kFrameLimit) {
            end(connection);
        }
    }

    void setEvents(Connection& connection, Side side, std::uint32_t events) {
        const bool client = side == Side::Client;
        auto& current = client ? connection.clientEvents : connection.engineEvents;
        if (current == events || (current == kUnwatched && events == 0)) {
            return;
        }
        const auto operation = current == kUnwatched ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
        current = events;
        watch(client ? connection.clientFd : connection.engineFd, events, keyOf(connection.id, side), operation);
    }

    // Until a way wants the side again: not even its hang-up is reported meanwhile.
    void unwatch(Connection& connection, Side side) {
        const bool client = side == Side::Client;
        epoll_ctl(epoll_, EPOLL_CTL_DEL, client ? connection.clientFd : connection.engineFd, nullptr);
        (client ? connection.clientEvents : connection.engineEvents) = kUnwatched;
    }

    MixedPort& port_;
    Acceptor& acceptor_;
    std::optional<Login> login_;
    bool announceClient_;
    std::string ownUser_;
    std::string basicToken_;
    int epoll_ = -1;
    SocketOwners owners_;
    rlim_t descriptorLimit_ = 0;
    Limits limits_;
    Clock::time_point limitCheckedAt_;
    // Ids 0 and 1 are the listener's and the wake's.
    std::uint64_t nextId_ = 1;
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::map<std::string, Share> clients_;
    // The connections of every client but the user's own programs, and those of them their clients closed, the first
    // closed first.
    std::size_t othersHeld_ = 0;
    std::map<std::uint64_t, std::uint64_t> othersClosed_;
    std::uint64_t nextClosed_ = 0;
    std::set<std::pair<Clock::time_point, std::uint64_t>> deadlines_;
    // Connections waiting for the engine, by id; some may have ended meanwhile.
    std::vector<std::uint64_t> held_;
};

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
    return std::unique_ptr<MixedPort>(
        new MixedPort(fd, wake, ntohs(bound.sin_port), std::move(inbounds), std::move(login), announceClient));
}

MixedPort::MixedPort(int listener, int wake, std::uint16_t port, Inbounds inbounds, std::optional<Login> login,
                     bool announceClient)
    : listener_(listener)
    , wake_(wake)
    , port_(port)
    , engine_{.inbounds = std::move(inbounds), .held = false} {
    acceptor_ = std::make_unique<Acceptor>(listener);
    loop_ = std::make_unique<Loop>(*this, *acceptor_, std::move(login), announceClient);
    thread_ = std::jthread([this] { loop_->run(); });
    acceptorThread_ = std::jthread([this] { acceptor_->run(); });
    // Named for their work, not after the thread that opened the port.
    pthread_setname_np(thread_.native_handle(), "mixed-relay");
    pthread_setname_np(acceptorThread_.native_handle(), "mixed-accept");
}

MixedPort::~MixedPort() {
    acceptor_->stop();
    acceptorThread_.join();
    closing_ = true;
    const std::uint64_t one = 1;
    // An eventfd takes a write until its count nears 2^64.
    [[maybe_unused]] const auto woken = write(wake_, &one, sizeof(one));
    thread_.join();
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
