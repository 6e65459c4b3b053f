#include "mixed_port.h"

#include <QByteArray>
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
#include <set>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace zelno::corelib {
namespace {

using Clock = std::chrono::steady_clock;

// A client that has not chosen a protocol (and logged in, where one must) by then is dropped.
constexpr auto kHandshakeLimit = std::chrono::seconds(30);
// The most a client may send before its login is checked: an HTTP request head.
constexpr std::size_t kHeadLimit = 16 * 1024;
// What one move takes at most: a pipe's usual capacity, and what the pipe of a bulk transfer grows to (pipes are few
// enough pages per user to leave the many small connections at the usual size).
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kBulkChunk = 512 * 1024;
// Per connection: both sockets and a pipe each way.
constexpr rlim_t kDescriptorsPerConnection = 6;
// Left for everything else the process opens: the core's calls, the engine's pipes, the app's files.
constexpr rlim_t kReservedDescriptors = 256;
// A burst of events of one connection gives way to the others after this many moves.
constexpr int kMovesPerEvent = 16;

constexpr std::uint64_t kListenerKey = 0;
constexpr std::uint64_t kWakeKey = 1;

void closeIfOpen(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

bool isLoopback(const sockaddr_in& address) {
    return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

// The user who owns the client end of a loopback connection, asked of the kernel's socket diagnostics for that one
// socket; none when it cannot tell.
std::optional<uid_t> loopbackOwner(int diagnostics, const sockaddr_in& peer, const sockaddr_in& local) {
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof(message);
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0U;
    message.request.id.idiag_sport = peer.sin_port;
    message.request.id.idiag_dport = local.sin_port;
    message.request.id.idiag_src[0] = peer.sin_addr.s_addr;
    message.request.id.idiag_dst[0] = local.sin_addr.s_addr;
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(diagnostics, &message, sizeof(message), 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof(kernel)) !=
        static_cast<ssize_t>(sizeof(message))) {
        return std::nullopt;
    }
    alignas(nlmsghdr) char answer[1024];
    const auto got = recv(diagnostics, answer, sizeof(answer), 0);
    if (got < static_cast<ssize_t>(NLMSG_LENGTH(sizeof(inet_diag_msg)))) {
        return std::nullopt;
    }
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
    if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY) {
        return std::nullopt;
    }
    return static_cast<const inet_diag_msg*>(NLMSG_DATA(header))->idiag_uid;
}

int openDiagnostics() {
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd >= 0) {
        // The kernel answers at once; this only bounds a surprise.
        const timeval limit{.tv_sec = 0, .tv_usec = 100'000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    }
    return fd;
}

// Loopback loses nothing and queues nothing, so congestion control has nothing to do there; a pacing one (the system's
// default may be BBR) still arms a timer for each burst sent, which costs the relay a good part of its time. Where the
// plain one cannot be had, the system's stays.
void plainCongestionControl(int fd) {
    static constexpr char kPlain[] = "reno";
    setsockopt(fd, IPPROTO_TCP, TCP_CONGESTION, kPlain, sizeof(kPlain) - 1);
}

int connectLoopback(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    plainCongestionControl(fd);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 &&
        errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sameText(std::string_view a, std::string_view b) {
    // Every byte is compared, so the time taken does not tell how much of a guess was right.
    unsigned char differs = a.size() != b.size() ? 1 : 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        differs |= static_cast<unsigned char>((i < a.size() ? a[i] : 0) ^ b[i]);
    }
    return differs == 0;
}

std::string lowered(std::string_view text) {
    std::string copy(text);
    std::ranges::transform(copy, copy.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return copy;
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

enum class Stage { Greeting, SocksLogin, HttpHead, Connecting, Relaying };

struct Connection {
    std::uint64_t id = 0;
    std::string client;
    int clientFd = -1;
    int engineFd = -1;
    Stage stage = Stage::Greeting;
    Clock::time_point deadline;
    // What the client sent before the relay began, and what goes to the engine first.
    std::string head;
    std::string prelude;
    // Bytes of the engine's first answer the client must not see: the method choice this port already answered.
    std::size_t skipFromEngine = 0;
    std::uint16_t enginePort = 0;
    std::array<Direction, 2> directions;
    std::uint32_t clientEvents = 0;
    std::uint32_t engineEvents = 0;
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

class MixedPort::Loop {
public:
    Loop(MixedPort& port, std::uint16_t socksPort, std::uint16_t httpPort, std::optional<Login> login,
         bool announceClient)
        : port_(port)
        , socksPort_(socksPort)
        , httpPort_(httpPort)
        , login_(std::move(login))
        , announceClient_(announceClient) {
        if (login_) {
            const auto pair = login_->user + ":" + login_->password;
            basicToken_ = QByteArray(pair.data(), static_cast<qsizetype>(pair.size())).toBase64().toStdString();
        }
    }

    ~Loop() {
        for (auto& [id, connection] : connections_) {
            release(*connection);
        }
        closeIfOpen(epoll_);
        closeIfOpen(diagnostics_);
        closeIfOpen(spare_);
    }

    void run() {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        diagnostics_ = openDiagnostics();
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (epoll_ < 0) {
            return;
        }
        watch(port_.listener_, EPOLLIN, kListenerKey, EPOLL_CTL_ADD);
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
                    return;
                }
                if (key == kListenerKey) {
                    acceptAll();
                    continue;
                }
                const auto found = connections_.find(key >> 1);
                if (found != connections_.end()) {
                    serve(*found->second, (key & 1) == 0, events[i].events);
                }
            }
            dropLate();
        }
    }

private:
    void watch(int fd, std::uint32_t events, std::uint64_t key, int operation) {
        epoll_event event{};
        event.events = events;
        event.data.u64 = key;
        epoll_ctl(epoll_, operation, fd, &event);
    }

    // Until the next handshake deadline; for ever when none waits.
    int timeoutMs() const {
        if (deadlines_.empty()) {
            return -1;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadlines_.begin()->first - Clock::now());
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
    }

    void acceptAll() {
        while (true) {
            sockaddr_in peer{};
            socklen_t length = sizeof(peer);
            const int fd =
                accept4(port_.listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                // Out of descriptors the kernel says so before it looks whether anyone waits.
                if ((errno == EMFILE || errno == ENFILE) && shedOne()) {
                    continue;
                }
                // Nothing more waiting, or a client that left before it was taken.
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    return;
                }
                continue;
            }
            admit(fd, peer);
        }
    }

    // Out of descriptors: the waiting client is taken with the one kept spare and let go at once, so it does not wake
    // this loop again and again. False once none waits.
    bool shedOne() {
        closeIfOpen(spare_);
        const int fd = accept4(port_.listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const bool waiting = fd >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        if (fd >= 0) {
            close(fd);
        }
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0 && waiting) {
            // Still nothing to take the client with: it waits in the queue until a connection ends.
            watch(port_.listener_, 0, kListenerKey, EPOLL_CTL_MOD);
            listenerPaused_ = true;
            return false;
        }
        return waiting;
    }

    void admit(int fd, const sockaddr_in& peer) {
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        std::string client;
        if (isLoopback(peer)) {
            const auto owner = diagnostics_ >= 0 ? loopbackOwner(diagnostics_, peer, local) : std::nullopt;
            client = owner ? "user " + std::to_string(*owner) : "loopback";
        } else {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text));
            client = text;
        }
        auto& count = perClient_[client];
        if (connections_.size() >= port_.limits_.connections || count >= port_.limits_.perClient) {
            if (count == 0) {
                perClient_.erase(client);
            }
            close(fd);
            return;
        }
        ++count;
        auto connection = std::make_unique<Connection>();
        connection->id = nextId_++;
        connection->client = std::move(client);
        connection->clientFd = fd;
        connection->deadline = Clock::now() + kHandshakeLimit;
        deadlines_.emplace(connection->deadline, connection->id);
        connection->clientEvents = EPOLLIN;
        watch(fd, EPOLLIN, connection->id << 1, EPOLL_CTL_ADD);
        connections_.emplace(connection->id, std::move(connection));
    }

    void end(Connection& connection) {
        const auto id = connection.id;
        deadlines_.erase({connection.deadline, id});
        if (auto count = perClient_.find(connection.client); count != perClient_.end() && --count->second == 0) {
            perClient_.erase(count);
        }
        release(connection);
        connections_.erase(id);
        if (listenerPaused_) {
            listenerPaused_ = false;
            watch(port_.listener_, EPOLLIN, kListenerKey, EPOLL_CTL_MOD);
        }
    }

    static void release(Connection& connection) {
        closeIfOpen(connection.clientFd);
        closeIfOpen(connection.engineFd);
        for (auto& direction : connection.directions) {
            closeIfOpen(direction.pipeRead);
            closeIfOpen(direction.pipeWrite);
        }
    }

    void serve(Connection& connection, bool fromClient, std::uint32_t events) {
        switch (connection.stage) {
        case Stage::Greeting:
        case Stage::SocksLogin:
        case Stage::HttpHead:
            if (fromClient) {
                readHandshake(connection);
            }
            return;
        case Stage::Connecting:
            if (!fromClient && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0) {
                engineConnected(connection);
            }
            return;
        case Stage::Relaying: {
            const auto id = connection.id;
            relay(connection);
            // A socket that hung up or failed while neither way waits on it would be reported again and again.
            const auto still = connections_.find(id);
            if (still != connections_.end() && (events & (EPOLLERR | EPOLLHUP)) != 0 &&
                (fromClient ? still->second->clientEvents : still->second->engineEvents) == 0) {
                end(*still->second);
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
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                end(connection);
                return;
            }
            if (got < 0) {
                return;
            }
            connection.head.append(buffer, static_cast<std::size_t>(got));
            advance(connection);
            const auto still = connections_.find(id);
            if (still == connections_.end() || still->second->stage == Stage::Connecting) {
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
        const bool socks = first == 0x04 || first == 0x05;
        if (!login_) {
            connection.prelude = std::exchange(head, {});
            startEngine(connection, socks ? socksPort_ : httpPort_);
            return;
        }
        if (first == 0x04) {
            // SOCKS4 has no password.
            end(connection);
            return;
        }
        if (first == 0x05) {
            advanceSocksLogin(connection);
        } else {
            advanceHttpLogin(connection);
        }
    }

    void advanceSocksLogin(Connection& connection) {
        auto& head = connection.head;
        // The greeting: version, method count, methods; this port answers it.
        if (head.size() < 2 || head.size() < 2u + static_cast<unsigned char>(head[1])) {
            return;
        }
        const std::size_t greeting = 2u + static_cast<unsigned char>(head[1]);
        if (connection.stage == Stage::Greeting) {
            const auto methods = std::string_view(head).substr(2, greeting - 2);
            const bool password = methods.find('\x02') != std::string_view::npos;
            sendSmall(connection, password ? std::string_view("\x05\x02", 2) : std::string_view("\x05\xff", 2));
            if (!password) {
                end(connection);
                return;
            }
            connection.stage = Stage::SocksLogin;
        }
        // The login: version 1, user, password.
        const std::string_view rest = std::string_view(head).substr(greeting);
        if (rest.size() < 2) {
            return;
        }
        const std::size_t userLength = static_cast<unsigned char>(rest[1]);
        if (rest.size() < 3 + userLength) {
            return;
        }
        const std::size_t passwordLength = static_cast<unsigned char>(rest[2 + userLength]);
        if (rest.size() < 3 + userLength + passwordLength) {
            return;
        }
        const bool accepted = rest[0] == 0x01 && sameText(rest.substr(2, userLength), login_->user) &&
                              sameText(rest.substr(3 + userLength, passwordLength), login_->password);
        if (!accepted) {
            sendSmall(connection, std::string_view("\x01\x01", 2));
            end(connection);
            return;
        }
        // The engine hears the same login; its answer to the greeting was given here already.
        connection.prelude = std::string("\x05\x01\x02", 3) + std::string(rest);
        connection.skipFromEngine = 2;
        head.clear();
        startEngine(connection, socksPort_);
    }

    void advanceHttpLogin(Connection& connection) {
        connection.stage = Stage::HttpHead;
        const auto& head = connection.head;
        const auto end = head.find("\r\n\r\n");
        if (end == std::string::npos) {
            return;
        }
        bool accepted = false;
        std::size_t at = head.find("\r\n");
        while (at < end) {
            const auto next = head.find("\r\n", at + 2);
            const std::string_view line = std::string_view(head).substr(at + 2, next - at - 2);
            at = next;
            const auto colon = line.find(':');
            if (colon == std::string_view::npos || lowered(line.substr(0, colon)) != "proxy-authorization") {
                continue;
            }
            auto value = line.substr(colon + 1);
            value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
            if (lowered(value.substr(0, 6)) == "basic ") {
                auto token = value.substr(6);
                token = token.substr(0, token.find_last_not_of(' ') + 1);
                accepted = sameText(token, basicToken_);
            }
            break;
        }
        if (!accepted) {
            sendSmall(connection, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                                  "realm=\"proxy\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            this->end(connection);
            return;
        }
        connection.prelude = std::exchange(connection.head, {});
        startEngine(connection, httpPort_);
    }

    // A short answer during the handshake; a client whose buffer cannot take a few bytes is gone.
    static void sendSmall(Connection& connection, std::string_view bytes) {
        send(connection.clientFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    void startEngine(Connection& connection, std::uint16_t port) {
        deadlines_.erase({connection.deadline, connection.id});
        if (announceClient_) {
            // Always sent first, so a header the client itself sends cannot pass for ours.
            const auto header = proxyHeader(connection.clientFd);
            if (!header) {
                connection.stage = Stage::Relaying;
                end(connection);
                return;
            }
            connection.prelude.insert(0, *header);
        }
        connection.engineFd = connectLoopback(port);
        if (connection.engineFd < 0) {
            connection.stage = Stage::Relaying;
            end(connection);
            return;
        }
        connection.stage = Stage::Connecting;
        connection.deadline = Clock::now() + kHandshakeLimit;
        deadlines_.emplace(connection.deadline, connection.id);
        // Nothing more is read from the client until the engine takes it.
        setEvents(connection, true, 0);
        connection.engineEvents = EPOLLOUT;
        watch(connection.engineFd, EPOLLOUT, (connection.id << 1) | 1, EPOLL_CTL_ADD);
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
        if (!sendPrelude(connection) || !skipEngineAnswer(connection)) {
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
        const bool preludeWaits = !connection.prelude.empty();
        setEvents(connection, true, (up.wantsRead && !preludeWaits ? EPOLLIN : 0u) | (down.wantsWrite ? EPOLLOUT : 0u));
        setEvents(connection, false, (down.wantsRead ? EPOLLIN : 0u) | (up.wantsWrite || preludeWaits ? EPOLLOUT : 0u));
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

    // The engine must choose the password method, as this port did for it.
    static bool skipEngineAnswer(Connection& connection) {
        static constexpr char kChosen[] = {'\x05', '\x02'};
        while (connection.skipFromEngine > 0) {
            char answer[sizeof(kChosen)];
            const auto got = recv(connection.engineFd, answer, connection.skipFromEngine, 0);
            if (got <= 0) {
                return got < 0 && (errno == EAGAIN || errno == EINTR);
            }
            const auto at = sizeof(kChosen) - connection.skipFromEngine;
            if (std::memcmp(answer, kChosen + at, static_cast<std::size_t>(got)) != 0) {
                return false;
            }
            connection.skipFromEngine -= static_cast<std::size_t>(got);
        }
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
        // The engine's answer waits while the client's prelude or the skipped bytes are not through.
        if (!connection.prelude.empty() || (index == kDown && connection.skipFromEngine > 0)) {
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

    void setEvents(Connection& connection, bool client, std::uint32_t events) {
        auto& current = client ? connection.clientEvents : connection.engineEvents;
        if (current != events) {
            current = events;
            watch(client ? connection.clientFd : connection.engineFd, events, (connection.id << 1) | (client ? 0 : 1),
                  EPOLL_CTL_MOD);
        }
    }

    MixedPort& port_;
    std::uint16_t socksPort_;
    std::uint16_t httpPort_;
    std::optional<Login> login_;
    bool announceClient_;
    std::string basicToken_;
    int epoll_ = -1;
    int diagnostics_ = -1;
    // Kept open to take and drop a client while the process is out of descriptors.
    int spare_ = -1;
    bool listenerPaused_ = false;
    // Ids 0 and 1 are the listener's and the wake's.
    std::uint64_t nextId_ = 1;
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::map<std::string, std::size_t> perClient_;
    std::set<std::pair<Clock::time_point, std::uint64_t>> deadlines_;
};

MixedPort::Limits MixedPort::limitsFor(rlim_t descriptors) {
    const rlim_t room = descriptors > 2 * kReservedDescriptors ? descriptors - kReservedDescriptors : descriptors / 2;
    const auto connections = std::clamp<rlim_t>(room / kDescriptorsPerConnection, 16, 4096);
    return {.connections = connections, .perClient = std::max<std::size_t>(connections / 4, 8)};
}

std::expected<std::unique_ptr<MixedPort>, std::string> MixedPort::open(const std::string& address, std::uint16_t port,
                                                                       std::uint16_t socksPort, std::uint16_t httpPort,
                                                                       std::optional<Login> login, bool announceClient) {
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
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&bound), sizeof(bound)) != 0 || listen(fd, 128) != 0) {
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
        new MixedPort(fd, wake, ntohs(bound.sin_port), socksPort, httpPort, std::move(login), announceClient));
}

MixedPort::MixedPort(int listener, int wake, std::uint16_t port, std::uint16_t socksPort, std::uint16_t httpPort,
                     std::optional<Login> login, bool announceClient)
    : listener_(listener)
    , wake_(wake)
    , port_(port) {
    rlimit descriptors{};
    getrlimit(RLIMIT_NOFILE, &descriptors);
    limits_ = limitsFor(descriptors.rlim_cur);
    loop_ = std::make_unique<Loop>(*this, socksPort, httpPort, std::move(login), announceClient);
    thread_ = std::jthread([this] { loop_->run(); });
}

MixedPort::~MixedPort() {
    const std::uint64_t one = 1;
    // An eventfd takes a write until its count nears 2^64.
    [[maybe_unused]] const auto woken = write(wake_, &one, sizeof(one));
    thread_.join();
    loop_.reset();
    close(listener_);
    close(wake_);
}

} // namespace zelno::corelib
