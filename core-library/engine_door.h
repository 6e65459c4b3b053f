#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>

namespace zelno::corelib {

// The engine's inbound for the mixed port, as the port holds it: a duplicate of the engine's listening socket, taken
// from the engine's process, on which a filter lets in only the connections the port itself is making, so that no
// other local user's connection costs the engine a descriptor; and the engine's process, to tell when it ended. The
// duplicate also keeps the port bound while the port holds it, so no other user can listen there when the engine
// ends. Without the duplicate (a kernel or policy that refuses it) the door is unguarded and says why.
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

    // Lets connections from 127.0.0.1:`source` in until `close`; false when no more can be let in at once.
    bool let(std::uint16_t source);
    void close(std::uint16_t source);

private:
    EngineDoor(std::uint16_t port, int process, int listener, std::string unguarded);
    bool filter();

    std::uint16_t port_;
    int process_;
    int listener_;
    std::string unguarded_;
    std::set<std::uint16_t> letIn_;
};

} // namespace zelno::corelib
