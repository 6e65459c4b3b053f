#pragma once

#include "mixed_port.h"
#include "mixed_port_internal.h"
#include "platform/linux/socket_owners.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zelno::corelib {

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

    explicit Acceptor(int listener);
    Acceptor(const Acceptor&) = delete;
    Acceptor& operator=(const Acceptor&) = delete;
    ~Acceptor();

    // Why a descriptor it serves with could not be made (an errno); 0 when it has them all.
    int error() const { return error_; }

    // Readable while clients wait for the loop.
    int arrived() const { return arrived_; }
    // The clients taken since the last call.
    std::vector<Client> take();
    // Out of descriptors: the loop is asked to let go of a connection a client closed.
    bool roomWanted() { return roomWanted_.exchange(false); }

    void stop() { signal(stop_); }

    // Clients are taken while the loop keeps up with them, and waits for descriptors a while when none are left.
    void run();

private:
    // How long a listener with clients no descriptor can take is left alone.
    static constexpr int kPauseMs = 50;
    // Clients taken that the loop has not yet: more wait in the system's queue, not as descriptors here.
    static constexpr std::size_t kWaitingLimit = 4 * mixed::kAcceptsPerEvent;

    static void signal(int eventFd);
    void watch(int fd, std::uint32_t events, int operation);
    void listen(bool on);
    // As many clients wait for the loop as may: the loop says when it took them.
    bool loopBehind();
    // Takes the clients waiting, a burst at a time, and hands them to the loop; false when clients wait that no
    // descriptor can take.
    bool acceptSome();
    bool takeWaiting(std::vector<Client>& clients);
    // Who the client is; nothing when it is gone already, as one that only opens and closes connections.
    std::optional<Client> identify(int fd, const sockaddr_in& peer);
    // Out of descriptors: the waiting client is taken with the one kept spare and let go at once, so it does not wake
    // this thread again and again. False once none waits, or none can be taken.
    bool shedOne();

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
    int error_ = 0;
};

} // namespace zelno::corelib
