#pragma once

// What the mixed port's rooms share: its bounds, a connection's record and the small socket helpers. Internal to the
// library.

#include "engine_door.h"
#include "mixed_port.h"
#include "proxy_request_head.h"

#include <QByteArray>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zelno::corelib::mixed {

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
// While an association's client is not yet known, its socket is read this many times at most in each while, and its
// senders looked up this many times, and then left unwatched until the next: whatever another user sends to it from
// however many ports, it costs the port the same.
constexpr int kUnknownSenderReads = 64;
constexpr int kUnknownSenderLookups = 8;
constexpr auto kUnknownSendersPeriod = std::chrono::milliseconds(100);
// An association whose client left is ended once the engine has sent nothing on it for a while (or after the engine's
// own limit for an idle connection, if it never stops), and closed once the engine ended its end, within a while.
constexpr auto kDrainQuiet = std::chrono::seconds(1);
constexpr auto kDrainLimit = std::chrono::seconds(300);
constexpr auto kDrainEndLimit = std::chrono::seconds(10);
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
constexpr std::uint64_t kEngineEndedKey = 2;

// Which of a connection's descriptors an event is for; the key of an event is the connection's id (from 1) shifted
// left by 2, with the side in the low bits.
enum class Side : std::uint64_t { Client = 0, Engine = 1, Datagrams = 2 };

inline std::uint64_t keyOf(std::uint64_t id, Side side) {
    return (id << 2) | static_cast<std::uint64_t>(side);
}

inline void closeIfOpen(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Closes a connection whose client closed it before saying anything, with a reset: the client's end then leaves at
// once instead of waiting out its time in TIME_WAIT, where another user's churn of such connections would take the
// ports every program's connections to this port need, the user's own among them.
inline void closeAbortively(int fd) {
    const linger now{.l_onoff = 1, .l_linger = 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
    close(fd);
}

inline bool isLoopback(const sockaddr_in& address) {
    return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

// Loopback loses nothing and queues nothing, so congestion control has nothing to do there; a pacing one (the system's
// default may be BBR) still arms a timer for each burst sent, which costs the relay a good part of its time. Where the
// plain one cannot be had, the system's stays.
inline void plainCongestionControl(int fd) {
    static constexpr char kPlain[] = "reno";
    setsockopt(fd, IPPROTO_TCP, TCP_CONGESTION, kPlain, sizeof(kPlain) - 1);
}

// The length of a SOCKS5 address (type, address, port) at the start of `bytes`: 0 while incomplete, nothing for an
// unknown type. Trojan requests and frames carry addresses the same way.
inline std::optional<std::size_t> socksAddressLength(std::string_view bytes) {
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

// 0.0.0.0:0, as a SOCKS5 address.
constexpr std::string_view kNoAddress("\x01\0\0\0\0\0\0", 7);

// A SOCKS5 reply with the address it binds, none by default.
inline std::string socks5Reply(char status, std::string_view address = kNoAddress) {
    return std::string{'\x05', status, '\x00'} + std::string(address);
}

constexpr char kSocks5Succeeded = 0x00;
constexpr char kSocks5Failed = 0x01;
constexpr char kSocks5CommandUnsupported = 0x07;
constexpr char kSocks5AddressUnsupported = 0x08;
constexpr char kTrojanConnect = 0x01;
// What an HTTP client hears when the engine's leg or the server failed before any answer.
constexpr std::string_view kBadGateway = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr char kTrojanAssociate = 0x03;

inline std::string basicToken(const std::string& user, const std::string& password) {
    const auto pair = user + ":" + password;
    return QByteArray(pair.data(), static_cast<qsizetype>(pair.size())).toBase64().toStdString();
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

// What an association may still spend on its senders while its client is not yet known, until when, and the ports
// refused meanwhile, which are not looked up again in that while.
struct UnknownSenders {
    Clock::time_point renewAt;
    int reads = 0;
    int lookups = 0;
    std::vector<in_port_t> refused;
};

// Held: through its handshake, waiting for the engine that replaces the one before. Draining: an association whose
// client left, waiting for the engine to end it.
enum class Stage { Greeting, SocksLogin, SocksRequest, HttpHead, Held, Connecting, Relaying, Datagrams, Draining };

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
    // What the client sent during its handshake, and what goes to the engine first (after the trojan request made for
    // the engine it reaches): what the client sent past its request, or an HTTP request's head as the server gets it;
    // with datagrams, every frame for the engine waits there.
    std::string head;
    std::string prelude;
    // Where the client's connection goes, as a SOCKS5 address.
    std::string target;
    // The client's answer once the engine leg is known to be the engine's, and its answer when it is not.
    std::string reply;
    std::string failure;
    // A plain HTTP request waits for the server's final answer head, which the port reads to tell the client the
    // connection ends after it; `answer` holds what came of it so far, and `toClient` what goes to the client before
    // the rest of the server's bytes.
    bool awaitsAnswer = false;
    std::string answer;
    std::string toClient;
    // The engine's door this connection came in by, and the address it is let in from while it connects.
    std::shared_ptr<EngineDoor> door;
    sockaddr_in letInFrom{};
    std::array<Direction, 2> directions;
    std::uint32_t clientEvents = 0;
    std::uint32_t engineEvents = 0;
    // The client closed its end; the place is its client's until the engine lets it go, or a new one of the same
    // client's needs it.
    std::optional<std::uint64_t> closedAs;
    // A UDP ASSOCIATE: this port's UDP socket for the client and its address, where the client sends from (its port
    // taken from the first datagram when the request named none), and the engine's frames read but not yet passed on.
    // The client is known once a datagram came from its address; from a loopback one, only from a socket of the user
    // who asked for the association, whose kernel name is kept. The association's socket is then connected to the
    // client's, and each burst of datagrams either way goes on only while that very socket holds the client's address.
    int datagramFd = -1;
    sockaddr_in datagramLocal{};
    sockaddr_in datagramClient{};
    bool datagramClientKnown = false;
    bool datagramClientVerified = false;
    std::optional<std::uint64_t> datagramClientSocket;
    UnknownSenders unknownSenders;
    std::string fromEngine;
    // Draining: when the engine last sent on it, until when it is waited for to fall quiet, and whether the port has
    // shut its writing since.
    Clock::time_point engineHeardAt;
    Clock::time_point drainUntil;
    bool engineShut = false;
};

constexpr std::size_t kUp = 0;
constexpr std::size_t kDown = 1;

} // namespace zelno::corelib::mixed
