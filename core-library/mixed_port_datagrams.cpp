// The datagrams of a SOCKS5 UDP association, to and from the engine as trojan frames.
#include "mixed_port_loop.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/epoll.h>

namespace zelno::corelib {

using namespace mixed;

namespace {

std::string bigEndian16(std::size_t value) {
    return {static_cast<char>((value >> 8) & 0xff), static_cast<char>(value & 0xff)};
}

void renewWhenDue(UnknownSenders& budget) {
    const auto now = Clock::now();
    if (now >= budget.renewAt) {
        budget.renewAt = now + kUnknownSendersPeriod;
        budget.reads = kUnknownSenderReads;
        budget.lookups = kUnknownSenderLookups;
        budget.refused.clear();
    }
}

} // namespace

// A UDP socket beside the address the client reached; the client's datagrams are taken from its address only,
// and from the port it named, if any, else the one it first sends from.
void MixedPort::Loop::associate(Connection& connection, std::string_view requested) {
    auto& local = connection.datagramLocal;
    socklen_t length = sizeof(local);
    socklen_t peerLength = sizeof(connection.datagramClient);
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    connection.datagramFd = fd;
    if (fd < 0 || getsockname(connection.clientFd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        getpeername(connection.clientFd, reinterpret_cast<sockaddr*>(&connection.datagramClient), &peerLength) != 0) {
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
    connection.failure = socks5Reply(kSocks5Failed);
    startEngine(connection);
}

// An association lives as long as its client's connection; datagrams go both ways meanwhile, each a trojan frame
// (address, length, CRLF, payload) towards the engine. Once the client left, it drains.
void MixedPort::Loop::serveDatagrams(Connection& connection, Side side, std::uint32_t events) {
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
        if (takeDatagrams(connection)) {
            flushFrames(connection);
        }
        return;
    case Side::Engine:
        if ((events & EPOLLOUT) != 0 && !flushFrames(connection)) {
            return;
        }
        if ((events & (EPOLLIN | EPOLLERR | EPOLLHUP)) != 0) {
            passFrames(connection);
        }
        return;
    }
}

// Whether a datagram from `from` is the client's: from its address, and from its port once known. Any local user can
// send to the association's socket, whose port every user can read in the system's tables, so the first datagram of a
// loopback client's is taken only from a socket of the user who asked for the association (`lookedUp` tells that it
// was looked up now). The association's socket is then connected to the client's: the kernel drops every other
// sender's datagram, at no cost to the port.
bool MixedPort::Loop::fromTheClient(Connection& connection, const sockaddr_in& from, bool& lookedUp) {
    auto& client = connection.datagramClient;
    if (from.sin_addr.s_addr != client.sin_addr.s_addr ||
        (connection.datagramClientKnown && from.sin_port != client.sin_port)) {
        return false;
    }
    if (connection.datagramClientVerified) {
        return true;
    }
    if (isLoopback(from)) {
        const auto sender = senderOf(connection, from);
        if (!sender) {
            return false;
        }
        connection.datagramClientSocket = sender->cookie;
        lookedUp = true;
    }
    client.sin_port = from.sin_port;
    connection.datagramClientKnown = true;
    connection.datagramClientVerified = true;
    connect(connection.datagramFd, reinterpret_cast<const sockaddr*>(&client), sizeof(client));
    return true;
}

// Whether the association's socket may be read once more while its client is not yet known; when not, it goes
// unwatched until the while is over.
bool MixedPort::Loop::mayReadUnknown(Connection& connection) {
    auto& budget = connection.unknownSenders;
    renewWhenDue(budget);
    if (budget.reads > 0) {
        --budget.reads;
        return true;
    }
    watch(connection.datagramFd, 0, keyOf(connection.id, Side::Datagrams), EPOLL_CTL_MOD);
    reschedule(connection, budget.renewAt);
    return false;
}

void MixedPort::Loop::resumeDatagrams(Connection& connection) {
    watch(connection.datagramFd, EPOLLIN, keyOf(connection.id, Side::Datagrams), EPOLL_CTL_MOD);
    if (takeDatagrams(connection)) {
        flushFrames(connection);
    }
}

// The socket that sent from `from` when it is of the user who asked for the association; another user's is refused.
std::optional<SocketOwners::UdpSocket> MixedPort::Loop::senderOf(Connection& connection, const sockaddr_in& from) {
    auto& budget = connection.unknownSenders;
    renewWhenDue(budget);
    if (budget.lookups == 0 || std::ranges::find(budget.refused, from.sin_port) != budget.refused.end()) {
        return std::nullopt;
    }
    --budget.lookups;
    const auto sender = owners_.udpSocketAt(from, connection.datagramLocal);
    if (!sender || sender->owner != connection.owner) {
        budget.refused.push_back(from.sin_port);
        return std::nullopt;
    }
    return sender;
}

// Whether the socket the client's datagrams came from still holds the client's address: one the client closed, and
// another user's bound there since, gets nothing of the association's and sends nothing through it. A client from the
// LAN has its address only.
bool MixedPort::Loop::clientHoldsItsAddress(Connection& connection) {
    if (!connection.datagramClientSocket) {
        return true;
    }
    const auto socket = owners_.udpSocketAt(connection.datagramClient, connection.datagramLocal);
    return socket && socket->cookie == *connection.datagramClientSocket;
}

// Takes a burst of the client's datagrams, as frames for the engine; false when the association ended.
bool MixedPort::Loop::takeDatagrams(Connection& connection) {
    static thread_local std::array<char, 65536> datagram;
    bool lookedUp = false;
    bool taken = false;
    for (int read = 0; read < kMovesPerEvent; ++read) {
        if (!connection.datagramClientVerified && !mayReadUnknown(connection)) {
            break;
        }
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const auto got = recvfrom(connection.datagramFd, datagram.data(), datagram.size(), 0,
                                  reinterpret_cast<sockaddr*>(&from), &length);
        // The kernel tells a socket connected to the client's that nothing is bound there any more.
        if (got < 0 && errno == ECONNREFUSED) {
            end(connection);
            return false;
        }
        if (got < 0) {
            break;
        }
        if (!fromTheClient(connection, from, lookedUp)) {
            continue;
        }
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
        taken = true;
    }
    if (taken && !lookedUp && !clientHoldsItsAddress(connection)) {
        end(connection);
        return false;
    }
    return true;
}

bool MixedPort::Loop::flushFrames(Connection& connection) {
    // The engine's leg failed: the engine writes to it no more.
    if (!sendPrelude(connection)) {
        drop(connection);
        return false;
    }
    setEvents(connection, Side::Engine, EPOLLIN | (connection.prelude.empty() ? 0u : EPOLLOUT));
    return true;
}

// Each whole frame of the engine's goes to the client as a datagram, once the client is known and while its socket
// holds its address; one the client cannot take now is dropped.
void MixedPort::Loop::passFrames(Connection& connection) {
    auto& frames = connection.fromEngine;
    bool checked = false;
    char chunk[16384];
    const auto got = recv(connection.engineFd, chunk, sizeof(chunk), 0);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        drop(connection);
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
        if (connection.datagramClientVerified && !std::exchange(checked, true) && !clientHoldsItsAddress(connection)) {
            end(connection);
            return;
        }
        if (connection.datagramClientVerified) {
            auto datagram = std::string(3, '\0');
            datagram.append(rest.substr(0, *addressLength));
            datagram.append(rest.substr(*addressLength + 4, payloadLength));
            const auto sent = send(connection.datagramFd, datagram.data(), datagram.size(), 0);
            if (sent < 0 && errno == ECONNREFUSED) {
                end(connection);
                return;
            }
            if (sent >= 0) {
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

// Lets go of an association without ending the engine, which ends when a write of datagrams on it fails, or races
// with its own end of it: after a reset, or after the port's end of stream while datagrams still come from the other
// side. The client's sockets go at once; the engine's leg is read and what comes dropped, until the engine has sent
// nothing for a while. Only then does the port end its stream, and it closes once the engine ended its own.
void MixedPort::Loop::drainAssociation(Connection& connection) {
    holdWhileDraining(connection);
    connection.stage = Stage::Draining;
    closeIfOpen(connection.clientFd);
    closeIfOpen(connection.datagramFd);
    connection.clientEvents = kUnwatched;
    connection.prelude = {};
    connection.fromEngine = {};
    const auto now = Clock::now();
    connection.engineHeardAt = now;
    connection.drainUntil = now + kDrainLimit;
    reschedule(connection, now + kDrainQuiet);
    setEvents(connection, Side::Engine, EPOLLIN);
    drainEngine(connection);
}

void MixedPort::Loop::drainEngine(Connection& connection) {
    for (int reads = 0; reads < kMovesPerEvent; ++reads) {
        // Dropped by the kernel, never copied.
        const auto got = recv(connection.engineFd, nullptr, kBulkChunk, MSG_TRUNC | MSG_DONTWAIT);
        if (got > 0) {
            connection.engineHeardAt = Clock::now();
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        drop(connection);
        return;
    }
}

// A draining association's time came: the engine fell quiet (or never will), so the port ends its stream; or it did,
// and the engine has not ended its own since.
void MixedPort::Loop::drainDue(Connection& connection) {
    const auto now = Clock::now();
    if (connection.engineShut) {
        drop(connection);
        return;
    }
    if (now < connection.engineHeardAt + kDrainQuiet && now < connection.drainUntil) {
        connection.deadline = std::min(connection.engineHeardAt + kDrainQuiet, connection.drainUntil);
    } else {
        shutdown(connection.engineFd, SHUT_WR);
        connection.engineShut = true;
        connection.deadline = now + kDrainEndLimit;
    }
    deadlines_.emplace(connection.deadline, connection.id);
}

} // namespace zelno::corelib
