#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace zelno::corelib {

class EngineDoor;

// One port for SOCKS and HTTP proxy clients alike, the engine's only door for them. The first byte of a connection (4
// or 5 for SOCKS) decides. Every client's request reaches the engine as a trojan stream whose first bytes (the run's
// key, the command and the target) the port writes, so no byte of a client's can change what the engine reads as a
// request or a login: the port answers SOCKS and HTTP CONNECT clients itself, and is the HTTP proxy for plain
// requests, each on a stream of its own to its server. The datagrams of a SOCKS client's UDP ASSOCIATE go to and fro
// through a UDP socket of this port's own and a trojan association. Before it sends the engine anything, the port
// makes sure that the listener it reached is the engine's, a socket of this process's user.
//
// One thread takes new clients and tells who they are; another serves every connection. Both sleep while nothing
// happens. The bytes move kernel to kernel (splice), and are counted on the way: they are the user's traffic figures.
//
// With `announceClient`, each connection to the engine begins with a PROXY protocol (version 1) header naming the
// client, so the engine's rules by source address see the client instead of this port.
class MixedPort final {
public:
    // The account a client must name when sharing with the LAN asks for one; checked here, on every request of an HTTP
    // client, and never passed on.
    struct Login {
        std::string user;
        std::string password;
    };
    // The engine's inbound this port hands its clients to, on 127.0.0.1.
    struct Inbounds {
        // Takes trojan streams and UDP associations with `password`.
        std::uint16_t port = 0;
        std::string password;
        // The engine's listener as the port holds it; none for an engine the core did not start.
        std::shared_ptr<EngineDoor> door;
    };
    // How many connections are served at once: in all, per client (a LAN address, or a local user other than the one
    // this process runs as, whose programs are held to the total only), and by all other clients together, so that
    // the user's own programs always find room. A connection counts against its client until the engine lets it go;
    // one its client closed gives way to a new one of the same client, and the user's own ones to the user's only.
    struct Limits {
        std::size_t connections = 0;
        std::size_t perClient = 0;
        std::size_t others = 0;

        bool operator==(const Limits&) const = default;
    };
    // Bytes passed since the port opened: from the clients to the engine, and back.
    struct Totals {
        std::int64_t uplink = 0;
        std::int64_t downlink = 0;
    };

    // What the process's descriptor limit leaves room for, with room left for the rest of the core. The port follows
    // the limit while it runs: one lowered under what it holds makes it let go of connections, the largest client's
    // first.
    static Limits limitsFor(rlim_t descriptors);
    // Raises the process's descriptor limit as far as the system lets it and the port could use: the usual 1,024 holds
    // a browser's burst of connections for one client only.
    static void raiseDescriptorLimit();

    static std::expected<std::unique_ptr<MixedPort>, std::string> open(const std::string& address, std::uint16_t port,
                                                                       Inbounds inbounds,
                                                                       std::optional<Login> login = std::nullopt,
                                                                       bool announceClient = false);

    MixedPort(const MixedPort&) = delete;
    MixedPort& operator=(const MixedPort&) = delete;
    // Stops listening and ends every connection.
    ~MixedPort();

    std::uint16_t port() const { return port_; }
    Limits limits() const {
        return {connections_.load(std::memory_order_relaxed), perClient_.load(std::memory_order_relaxed),
                others_.load(std::memory_order_relaxed)};
    }
    Totals totals() const {
        return {uplink_.load(std::memory_order_relaxed), downlink_.load(std::memory_order_relaxed)};
    }

    // While the engine is replaced: a client through its handshake waits for the next engine instead of being
    // refused, and the connections already with the engine end with it.
    void hold();
    // The engine's inbounds from now on; the clients held go there first.
    void resume(Inbounds inbounds);

private:
    class Acceptor;
    class Loop;
    struct Engine {
        Inbounds inbounds;
        bool held = false;
    };

    MixedPort(int listener, int wake, std::uint16_t port, Inbounds inbounds, std::optional<Login> login,
              bool announceClient);
    Engine engine() const;

    int listener_;
    int wake_;
    std::uint16_t port_;
    std::atomic<std::size_t> connections_{0};
    std::atomic<std::size_t> perClient_{0};
    std::atomic<std::size_t> others_{0};
    std::atomic<std::int64_t> uplink_{0};
    std::atomic<std::int64_t> downlink_{0};
    mutable std::mutex engineMutex_;
    Engine engine_;
    // Set before the wake that ends the loop; a wake without it brings held clients to the engine.
    std::atomic<bool> closing_{false};
    std::unique_ptr<Acceptor> acceptor_;
    std::unique_ptr<Loop> loop_;
    std::jthread thread_;
    std::jthread acceptorThread_;
};

} // namespace zelno::corelib
