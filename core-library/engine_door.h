#pragma once

#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zelno::corelib {

// The engine's inbound for the mixed port, as the port holds it: a duplicate of the engine's listening socket, taken
// from the engine's process, on which a filter lets in only the connections the port itself is making, so that no
// other local user's connection costs the engine a descriptor; and the engine's process, to tell when it ended. The
// duplicate also keeps the port bound while the port holds it, so no other user can listen there when the engine
// ends. Without the duplicate (a kernel or policy that refuses it) the door is unguarded and says why.
//
// The port's connections come from loopback addresses and ports the port holds alone while it connects (bound without
// SO_REUSEADDR, so no other socket shares them). Where it closes first, each such port waits a minute in TIME_WAIT and
// cannot be bound meanwhile: once 127.0.0.1 has none left, the door takes another loopback address.
//
// One thread uses a door at a time: the mixed port's loop.
class EngineDoor final {
public:
    // The door of the engine `pid` listening on 127.0.0.1:`port`.
    static std::shared_ptr<EngineDoor> open(pid_t pid, std::uint16_t port);

    EngineDoor(const EngineDoor&) = delete;
    EngineDoor& operator=(const EngineDoor&) = delete;
    ~EngineDoor();

    std::uint16_t port() const { return port_; }
    // Why connections of other users are not kept out; nothing when they are.
    const std::string& unguarded() const { return unguarded_; }
    // The engine's process has ended.
    bool ended() const;
    // Readable once the engine's process has ended; -1 when it cannot be watched.
    int process() const { return process_; }

    // Binds `fd` to a loopback address and port that the door lets in until `close`, and says which; an unguarded
    // door binds nothing and names no port. False when none could be had.
    bool bindSource(int fd, sockaddr_in& source);
    void close(const sockaddr_in& source);

private:
    // A loopback address the port connects from, in host order, and its ports let in now.
    struct Source {
        in_addr_t address = 0;
        std::set<std::uint16_t> ports;
    };

    EngineDoor(std::uint16_t port, int process, int listener, std::string unguarded);
    static in_addr_t anotherAddress(const std::vector<Source>& sources);
    bool filter();

    std::uint16_t port_;
    int process_;
    int listener_;
    std::string unguarded_;
    std::vector<Source> sources_;
    std::size_t letIn_ = 0;
};

} // namespace zelno::corelib
