// The mixed port's relay: bytes move kernel to kernel (splice) between client and engine, counted on the way.
#include "mixed_port_loop.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/epoll.h>

namespace zelno::corelib {

using namespace mixed;

void MixedPort::Loop::relay(Connection& connection) {
    if (!sendPrelude(connection)) {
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

bool MixedPort::Loop::sendPrelude(Connection& connection) {
    while (!connection.prelude.empty()) {
        const auto sent = send(connection.engineFd, connection.prelude.data(), connection.prelude.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            return errno == EAGAIN || errno == EINTR;
        }
        connection.prelude.erase(0, static_cast<std::size_t>(sent));
    }
    return true;
}

// A plain request's answer: its heads are read here, until the final one, which tells the client that the connection
// ends after it; then the rest moves kernel to kernel. A server or engine that ends before the final head, or sends
// no head, leaves the client a plain 502. False when the connection is to end.
bool MixedPort::Loop::answerClient(Connection& connection) {
    auto& down = connection.directions[kDown];
    while (connection.awaitsAnswer) {
        char buffer[16384];
        const auto got = recv(connection.engineFd, buffer, sizeof(buffer), 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            down.wantsRead = true;
            break;
        }
        if (got <= 0) {
            failAnswer(connection);
            return false;
        }
        auto& answer = connection.answer;
        answer.append(buffer, static_cast<std::size_t>(got));
        while (connection.awaitsAnswer) {
            const auto head = readServerAnswer(answer);
            if (head.outcome == ServerAnswer::Outcome::Incomplete) {
                break;
            }
            if (head.outcome == ServerAnswer::Outcome::Unreadable) {
                failAnswer(connection);
                return false;
            }
            connection.toClient += head.forwarded;
            answer.erase(0, head.length);
            if (head.outcome == ServerAnswer::Outcome::Final) {
                connection.toClient += std::exchange(answer, {});
                connection.awaitsAnswer = false;
            }
        }
    }
    while (!connection.toClient.empty()) {
        const auto sent =
            send(connection.clientFd, connection.toClient.data(), connection.toClient.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            down.wantsWrite = errno == EAGAIN || errno == EINTR;
            return down.wantsWrite;
        }
        connection.toClient.erase(0, static_cast<std::size_t>(sent));
        port_.downlink_.fetch_add(sent, std::memory_order_relaxed);
    }
    return true;
}

// What the client heard of the answer so far, then a plain 502 in place of the rest.
void MixedPort::Loop::failAnswer(Connection& connection) {
    sendSmall(connection, std::exchange(connection.toClient, {}) + std::string(kBadGateway));
}

bool MixedPort::Loop::pump(Connection& connection, std::size_t index) {
    auto& direction = connection.directions[index];
    const int from = index == kUp ? connection.clientFd : connection.engineFd;
    const int to = index == kUp ? connection.engineFd : connection.clientFd;
    auto& counter = index == kUp ? port_.uplink_ : port_.downlink_;
    direction.wantsRead = false;
    direction.wantsWrite = false;
    // The client's bytes wait while the prelude is not through; the engine's while the answer's head is read.
    if (index == kUp && !connection.prelude.empty()) {
        return true;
    }
    if (index == kDown && (connection.awaitsAnswer || !connection.toClient.empty())) {
        if (!answerClient(connection)) {
            return false;
        }
        if (connection.awaitsAnswer || !connection.toClient.empty()) {
            return true;
        }
    }
    for (int moves = 0; moves < kMovesPerEvent; ++moves) {
        if (direction.inPipe > 0) {
            const auto moved =
                splice(direction.pipeRead, nullptr, to, nullptr, direction.inPipe, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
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

} // namespace zelno::corelib
