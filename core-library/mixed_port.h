#pragma once

#include <cstdint>
#include <expected>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zelno::corelib {

// One port for SOCKS and HTTP proxy clients alike: the first byte of a connection (4 or 5 for SOCKS) decides which of
// the engine's two inbounds gets it, and from then on the bytes pass through unchanged both ways. A SOCKS5 UDP
// ASSOCIATE keeps working: the engine's SOCKS inbound answers with its own UDP address, which the client then uses.
class MixedPort final {
public:
    static std::expected<std::unique_ptr<MixedPort>, std::string> open(const std::string& address, std::uint16_t port,
                                                                       std::uint16_t socksPort, std::uint16_t httpPort);

    MixedPort(const MixedPort&) = delete;
    MixedPort& operator=(const MixedPort&) = delete;
    // Stops listening and ends every connection.
    ~MixedPort();

    std::uint16_t port() const { return port_; }

private:
    MixedPort(int listener, std::uint16_t port, std::uint16_t socksPort, std::uint16_t httpPort);
    void accept(const std::stop_token& stop);
    void relay(int client, const std::stop_token& stop);

    int listener_;
    std::uint16_t port_;
    std::uint16_t socksPort_;
    std::uint16_t httpPort_;
    std::mutex mutex_;
    std::list<std::jthread> connections_;
    std::jthread acceptor_;
};

} // namespace zelno::corelib
