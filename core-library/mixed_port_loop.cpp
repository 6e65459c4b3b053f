// The mixed port's serving loop: one thread waits on every connection's sockets and hands each event to its room.
#include "mixed_port_loop.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/epoll.h>

namespace zelno::corelib {

using namespace mixed;

MixedPort::Loop::Loop(MixedPort& port, Acceptor& acceptor, std::optional<Login> login, bool announceClient)
    : port_(port)
    , acceptor_(acceptor)
    , login_(std::move(login))
    , announceClient_(announceClient)
    , ownUser_("user " + std::to_string(geteuid()))
    , epoll_(epoll_create1(EPOLL_CLOEXEC)) {
    if (epoll_ < 0) {
        error_ = errno;
        return;
    }
    watch(acceptor_.arrived(), EPOLLIN, kArrivedKey, EPOLL_CTL_ADD);
    watch(port_.wake_, EPOLLIN, kWakeKey, EPOLL_CTL_ADD);
    watchDoor(port_.engine().inbounds.door);
    if (login_) {
        basicToken_ = basicToken(login_->user, login_->password);
    }
    followDescriptorLimit();
}

MixedPort::Loop::~Loop() {
    for (auto& [id, connection] : connections_) {
        release(*connection);
    }
    closeIfOpen(epoll_);
}

void MixedPort::Loop::run() {
    // A splice to a connection whose far end hung up raises SIGPIPE, which ends the whole process; splice takes no
    // MSG_NOSIGNAL, so this thread keeps the signal blocked and the move fails with EPIPE, ending one connection.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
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
                watchDoor(port_.engine().inbounds.door);
                connectHeld();
                continue;
            }
            if (key == kEngineEndedKey) {
                engineEnded();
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

void MixedPort::Loop::watch(int fd, std::uint32_t events, std::uint64_t key, int operation) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = key;
    epoll_ctl(epoll_, operation, fd, &event);
}

// Until the next handshake deadline, or the next look at the descriptor limit while connections are held; for
// ever when nothing waits.
int MixedPort::Loop::timeoutMs() const {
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

void MixedPort::Loop::dropLate() {
    const auto now = Clock::now();
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        const auto id = deadlines_.begin()->second;
        deadlines_.erase(deadlines_.begin());
        const auto found = connections_.find(id);
        if (found == connections_.end()) {
            continue;
        }
        if (found->second->stage == Stage::Draining) {
            drainDue(*found->second);
        } else if (found->second->stage == Stage::Datagrams) {
            resumeDatagrams(*found->second);
        } else {
            end(*found->second);
        }
    }
    if (!connections_.empty() && now >= limitCheckedAt_ + kLimitCheckPeriod) {
        followDescriptorLimit();
    }
}

void MixedPort::Loop::serve(Connection& connection, Side side, std::uint32_t events) {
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
    case Stage::Draining:
        if (side == Side::Engine) {
            drainEngine(connection);
        }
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

void MixedPort::Loop::end(Connection& connection) {
    if (connection.stage == Stage::Datagrams) {
        drainAssociation(connection);
        return;
    }
    drop(connection);
}

void MixedPort::Loop::drop(Connection& connection) {
    const auto id = connection.id;
    deadlines_.erase({connection.deadline, id});
    leaveClient(connection);
    release(connection);
    connections_.erase(id);
}

void MixedPort::Loop::reschedule(Connection& connection, Clock::time_point at) {
    deadlines_.erase({connection.deadline, connection.id});
    connection.deadline = at;
    deadlines_.emplace(connection.deadline, connection.id);
}

void MixedPort::Loop::release(Connection& connection) {
    // Out of the door's filter while the port is still this connection's.
    if (connection.door && connection.letInFrom.sin_port != 0) {
        connection.door->close(std::exchange(connection.letInFrom, {}));
    }
    closeIfOpen(connection.clientFd);
    closeIfOpen(connection.engineFd);
    closeIfOpen(connection.datagramFd);
    for (auto& direction : connection.directions) {
        closeIfOpen(direction.pipeRead);
        closeIfOpen(direction.pipeWrite);
    }
}

void MixedPort::Loop::setEvents(Connection& connection, Side side, std::uint32_t events) {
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
void MixedPort::Loop::unwatch(Connection& connection, Side side) {
    const bool client = side == Side::Client;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, client ? connection.clientFd : connection.engineFd, nullptr);
    (client ? connection.clientEvents : connection.engineEvents) = kUnwatched;
}

} // namespace zelno::corelib
