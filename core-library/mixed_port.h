#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace zelno::corelib {

// One port for SOCKS and HTTP proxy clients alike: the first byte of a connection (4 or 5 for SOCKS) decides which of
// the engine's two inbounds gets it, and from then on the bytes pass through unchanged both ways. A SOCKS5 UDP
// ASSOCIATE keeps working: the engine's SOCKS inbound answers with its own UDP address, which the client then uses.
//
// One thread serves every connection and sleeps while nothing happens. The bytes move kernel to kernel (splice), and
// are counted on the way: they are the user's traffic figures.
//
// With `announceClient`, each connection to the engine begins with a PROXY protocol (version 1) header naming the
// client, so the engine's rules by source address see the client instead of this port.
class MixedPort final {
public:
    // The account a client must name when sharing with the LAN asks for one; checked here before the engine hears of
    // the client, and again by the engine.
    struct Login {
        std::string user;
        std::string password;
    };
    // How many connections are served at once, in all and per client (a local user, or a LAN address).
    struct Limits {
        std::size_t connections = 0;
        std::size_t perClient = 0;

        bool operator==(const Limits&) const = default;
    };
    // Bytes passed since the port opened: from the clients to the engine, and back.
    struct Totals {
        std::int64_t uplink = 0;
        std::int64_t downlink = 0;
    };

    // What the process's descriptor limit leaves room for, with room left for the rest of the core.
    static Limits limitsFor(rlim_t descriptors);

    static std::expected<std::unique_ptr<MixedPort>, std::string> open(const std::string& address, std::uint16_t port,
                                                                       std::uint16_t socksPort, std::uint16_t httpPort,
                                                                       std::optional<Login> login = std::nullopt,
                                                                       bool announceClient = false);

    MixedPort(const MixedPort&) = delete;
    MixedPort& operator=(const MixedPort&) = delete;
    // Stops listening and ends every connection.
    ~MixedPort();

    std::uint16_t port() const { return port_; }
    Limits limits() const { return limits_; }
    Totals totals() const {
        return {uplink_.load(std::memory_order_relaxed), downlink_.load(std::memory_order_relaxed)};
    }

private:
    class Loop;

    MixedPort(int listener, int wake, std::uint16_t port, std::uint16_t socksPort, std::uint16_t httpPort,
              std::optional<Login> login, bool announceClient);

    int listener_;
    int wake_;
    std::uint16_t port_;
    Limits limits_;
    std::atomic<std::int64_t> uplink_{0};
    std::atomic<std::int64_t> downlink_{0};
    std::unique_ptr<Loop> loop_;
    std::jthread thread_;
};

} // namespace zelno::corelib
