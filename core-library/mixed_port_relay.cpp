// The mixed port's relay: bytes move kernel to kernel (splice) between client and engine, counted on the way.
#include "mixed_port_loop.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/epoll.h>

namespace zelno::corelib {

using namespace mixed;

void MixedPort::Loop::relay(Connection& connection) {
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

// The engine's answer to the CONNECT made for a SOCKS client is taken off the stream once whole, and the client
// told to go on; false when the engine refused.
bool MixedPort::Loop::takeAnswer(Connection& connection) {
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
bool MixedPort::Loop::pumpRequests(Connection& connection) {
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
bool MixedPort::Loop::pump(Connection& connection, std::size_t index) {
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
