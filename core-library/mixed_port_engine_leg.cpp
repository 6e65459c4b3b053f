// The mixed port's leg to the engine: connecting to its inbound and what the engine hears first.
#include "mixed_port_loop.h"

#include <QCryptographicHash>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/epoll.h>
#include <vector>

namespace zelno::corelib {

using namespace mixed;

namespace {

// A non-blocking connection under way to the engine's door, from a loopback address and port that the door lets in
// and that no other socket can share meanwhile; -1 when none could be begun.
int connectToDoor(const MixedPort::Inbounds& inbounds, sockaddr_in& letInFrom) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    plainCongestionControl(fd);
    if (inbounds.door && !inbounds.door->bindSource(fd, letInFrom)) {
        if (letInFrom.sin_port != 0) {
            inbounds.door->close(std::exchange(letInFrom, {}));
        }
        close(fd);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(inbounds.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 && errno != EINPROGRESS) {
        if (inbounds.door && letInFrom.sin_port != 0) {
            inbounds.door->close(std::exchange(letInFrom, {}));
        }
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

// The engine's process is watched while its door is the one clients go to.
void MixedPort::Loop::watchDoor(const std::shared_ptr<EngineDoor>& door) {
    if (door == watchedDoor_) {
        return;
    }
    if (watchedDoor_ && watchedDoor_->process() >= 0) {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, watchedDoor_->process(), nullptr);
    }
    watchedDoor_ = door;
    if (door && door->process() >= 0) {
        watch(door->process(), EPOLLIN, kEngineEndedKey, EPOLL_CTL_ADD);
    }
}

// The engine ended: what its door still took waits where no one reads it, so every connection that came in by it ends,
// one still connecting, or a plain request still waiting for its answer, with its client's plain failure. The door
// stays this port's until the engine is replaced, so no other user can listen on its port meanwhile.
void MixedPort::Loop::engineEnded() {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, watchedDoor_->process(), nullptr);
    std::vector<std::uint64_t> ended;
    for (const auto& [id, connection] : connections_) {
        if (connection->door == watchedDoor_) {
            ended.push_back(id);
        }
    }
    for (const auto id : ended) {
        if (const auto found = connections_.find(id); found != connections_.end()) {
            auto& connection = *found->second;
            if (connection.stage == Stage::Connecting) {
                failOnEngine(connection);
                continue;
            }
            if (connection.awaitsAnswer) {
                failAnswer(connection);
            }
            end(connection);
        }
    }
}

// What the engine hears first is made for the engine it reaches, whose key it carries; the client's bytes come after.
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
    // The address of an association's request means nothing to the engine; each frame carries its own.
    first += connection.datagramFd >= 0 ? trojanRequest(inbounds.password, kTrojanAssociate, kNoAddress)
                                        : trojanRequest(inbounds.password, kTrojanConnect, connection.target);
    connection.prelude.insert(0, first);
    connection.door = inbounds.door;
    if (connection.door && connection.door->ended()) {
        failOnEngine(connection);
        return;
    }
    connection.engineFd = connectToDoor(inbounds, connection.letInFrom);
    if (connection.engineFd < 0) {
        failOnEngine(connection);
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

// The client's request fails plainly, and the engine's leg is closed before it heard anything.
void MixedPort::Loop::failOnEngine(Connection& connection) {
    connection.stage = Stage::Relaying;
    sendSmall(connection, connection.failure);
    end(connection);
}

// The listener the leg reached is the engine's only while it is a socket of this process's user: one of another
// user's, listening on the engine's port once the engine ended, hears nothing.
bool MixedPort::Loop::reachedTheEngine(const Connection& connection) {
    sockaddr_in engine{};
    socklen_t length = sizeof(engine);
    if (getpeername(connection.engineFd, reinterpret_cast<sockaddr*>(&engine), &length) != 0) {
        return false;
    }
    const auto listener = owners_.listenerAt(engine);
    return listener && listener->owner == geteuid() && !(connection.door && connection.door->ended());
}

void MixedPort::Loop::engineConnected(Connection& connection) {
    int error = 0;
    socklen_t length = sizeof(error);
    getsockopt(connection.engineFd, SOL_SOCKET, SO_ERROR, &error, &length);
    deadlines_.erase({connection.deadline, connection.id});
    if (connection.door && connection.letInFrom.sin_port != 0) {
        connection.door->close(std::exchange(connection.letInFrom, {}));
    }
    if (error != 0 || !reachedTheEngine(connection)) {
        failOnEngine(connection);
        return;
    }
    connection.stage = Stage::Relaying;
    const int on = 1;
    setsockopt(connection.clientFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    setsockopt(connection.engineFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    sendSmall(connection, std::exchange(connection.reply, {}));
    if (connection.datagramFd >= 0) {
        connection.stage = Stage::Datagrams;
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
