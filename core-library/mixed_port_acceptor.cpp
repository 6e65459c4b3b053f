// The accepting thread of the mixed port: takes new clients off the listener and tells who they are.
#include "mixed_port_acceptor.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <span>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelno::corelib {

using namespace mixed;

// Accepts clients in bursts on a thread of its own and hands them to another thread through a list
// guarded by a mutex. `run()` sleeps in epoll on the stop event, the taken event and the listener,
// then accepts and identifies clients, appends them to `waiting_` and signals `arrived_`. The
// other side collects them with `take()`, which signals back only if the list had reached its
// limit. `error()` has to be checked before `run()`, since a failed construction leaves nothing
// watched.
MixedPort::Acceptor::Acceptor(int listener)
    : listener_(listener)
    , stop_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , taken_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , arrived_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , epoll_(epoll_create1(EPOLL_CLOEXEC))
    , spare_(::open("/dev/null", O_RDONLY | O_CLOEXEC)) {
    if (stop_ < 0 || taken_ < 0 || arrived_ < 0 || epoll_ < 0 || spare_ < 0) {
        error_ = errno;
        return;
    }
    watch(stop_, EPOLLIN, EPOLL_CTL_ADD);
    watch(taken_, EPOLLIN, EPOLL_CTL_ADD);
    watch(listener_, EPOLLIN, EPOLL_CTL_ADD);
}

// Clients nobody took are still owned here and are closed; the listener is not. `run()` must have
// returned by now, as it uses these descriptors.
MixedPort::Acceptor::~Acceptor() {
    for (auto& client : waiting_) {
        closeIfOpen(client.fd);
    }
    closeIfOpen(epoll_);
    closeIfOpen(spare_);
    closeIfOpen(stop_);
    closeIfOpen(taken_);
    closeIfOpen(arrived_);
}

std::vector<MixedPort::Acceptor::Client> MixedPort::Acceptor::take() {
    std::uint64_t count = 0;
    // The counter is reset before the list is emptied: a client added in between leaves the event
    // readable, at worst causing a wake that finds an empty list.
    [[maybe_unused]] const auto read = ::read(arrived_, &count, sizeof(count));
    std::lock_guard lock(mutex_);
    if (std::exchange(full_, false)) {
        signal(taken_);
    }
    return std::exchange(waiting_, {});
}

void MixedPort::Acceptor::run() {
    bool outOfDescriptors = false;
    while (true) {
        std::array<epoll_event, 3> events{};
        const int ready = epoll_wait(epoll_, events.data(), events.size(), outOfDescriptors ? kPauseMs : -1);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        // An interrupted wait returns -1, which becomes an empty span, and the pass goes on as
        // after a timeout.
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
        // epoll is level-triggered, so a listener left on with clients it cannot take would end
        // each wait at once; muted, it is tried again after the pause.
        listen(!outOfDescriptors);
    }
}

// An eventfd adds up what is written: three signals before a read give a count of 3 and are
// cleared by that one read.
void MixedPort::Acceptor::signal(int eventFd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(eventFd, &one, sizeof(one));
}

void MixedPort::Acceptor::watch(int fd, std::uint32_t events, int operation) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    epoll_ctl(epoll_, operation, fd, &event);
}

void MixedPort::Acceptor::listen(bool on) {
    if (listening_ != on) {
        listening_ = on;
        watch(listener_, on ? static_cast<std::uint32_t>(EPOLLIN) : 0U, EPOLL_CTL_MOD);
    }
}

// Checked before a burst, not within it: with a burst of N and a limit of 4N, 4N - 1 waiting
// clients still let N more in, so the list can reach 5N - 1.
bool MixedPort::Acceptor::loopBehind() {
    std::lock_guard lock(mutex_);
    full_ = waiting_.size() >= kWaitingLimit;
    return full_;
}

bool MixedPort::Acceptor::acceptSome() {
    std::vector<Client> clients;
    const bool taken = takeWaiting(clients);
    if (!clients.empty()) {
        {
            // Clients were identified before the lock is taken, so a slow lookup does not hold up
            // `take()`.
            std::lock_guard lock(mutex_);
            std::ranges::move(clients, std::back_inserter(waiting_));
        }
        signal(arrived_);
    }
    return taken;
}

bool MixedPort::Acceptor::takeWaiting(std::vector<Client>& clients) {
    for (int taken = 0; taken < kAcceptsPerEvent; ++taken) {
        sockaddr_in peer{};
        socklen_t length = sizeof(peer);
        const int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            if (auto client = identify(fd, peer)) {
                clients.push_back(std::move(*client));
            }
            continue;
        }
        // Out of descriptors the kernel says so before it looks whether anyone waits.
        if (errno == EMFILE || errno == ENFILE) {
            // Set before the signal, so the loop it wakes finds the request.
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
    // A full burst also counts as success; clients still queued wake the next wait.
    return true;
}

std::optional<MixedPort::Acceptor::Client> MixedPort::Acceptor::identify(int fd, const sockaddr_in& peer) {
    char first = 0;
    // Peeking leaves the byte for whoever reads the request. 0 means the client already ended its
    // stream; a negative result, usually nothing sent yet, keeps it.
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

bool MixedPort::Acceptor::shedOne() {
    closeIfOpen(spare_);
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // Saved because `close` and `open` below may overwrite it, and `takeWaiting()` reads it to
    // tell an empty queue from a lack of descriptors.
    const int error = errno;
    if (fd >= 0) {
        close(fd);
    }
    spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    errno = error;
    return fd >= 0;
}

} // namespace zelno::corelib
