// The mixed port's leg to the engine: connecting to its inbound and what the engine hears first.
#include "mixed_port_loop.h"

#include <QCryptographicHash>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/epoll.h>

namespace zelno::corelib {

using namespace mixed;

namespace {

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

std::string MixedPort::Loop::trojanRequest(const std::string& password, char command, std::string_view address) {
    const auto key = QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha224);
    return key.toHex().toStdString() + "\r\n" + command + std::string(address) + "\r\n";
}

void MixedPort::Loop::startEngine(Connection& connection) {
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
void MixedPort::Loop::connectHeld() {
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
void MixedPort::Loop::connectEngine(Connection& connection, const Inbounds& inbounds) {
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

void MixedPort::Loop::engineConnected(Connection& connection) {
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

} // namespace zelno::corelib
