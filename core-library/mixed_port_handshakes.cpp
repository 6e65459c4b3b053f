// The SOCKS4(a), SOCKS5 and HTTP proxy handshakes of the mixed port's clients, up to the request for the engine.
#include "mixed_port_loop.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>

namespace zelno::corelib {

using namespace mixed;

namespace {

// A SOCKS address the engine reads as the client meant it; a name that could be read as more than a host is not.
bool plainSocksAddress(std::string_view address) {
    return address[0] != 0x03 || plainHostName(address.substr(2, address.size() - 4));
}

constexpr std::string_view kAuthenticationAsked = "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: "
                                                  "Basic realm=\"proxy\"\r\nContent-Length: 0\r\nConnection: "
                                                  "close\r\n\r\n";
constexpr std::string_view kBadRequest = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kTunnelEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";

} // namespace

// Reads no further than the handshake: what follows it (a request's body) waits in the socket for the relay.
void MixedPort::Loop::readHandshake(Connection& connection) {
    const auto id = connection.id;
    char buffer[4096];
    while (true) {
        const auto got = recv(connection.clientFd, buffer, sizeof(buffer), 0);
        if (got == 0) {
            closeAbortively(std::exchange(connection.clientFd, -1));
            end(connection);
            return;
        }
        if (got < 0 && errno != EAGAIN && errno != EINTR) {
            end(connection);
            return;
        }
        if (got < 0) {
            return;
        }
        connection.head.append(buffer, static_cast<std::size_t>(got));
        advance(connection);
        const auto still = connections_.find(id);
        if (still == connections_.end() || still->second->stage == Stage::Held ||
            still->second->stage == Stage::Connecting) {
            return;
        }
        if (connection.head.size() > kHeadLimit) {
            end(connection);
            return;
        }
    }
}

// Moves the handshake on as far as what the client sent allows.
void MixedPort::Loop::advance(Connection& connection) {
    auto& head = connection.head;
    if (head.empty()) {
        return;
    }
    const auto first = static_cast<unsigned char>(head[0]);
    if (connection.stage == Stage::Greeting && first == 0x04) {
        advanceSocks4(connection);
    } else if (connection.stage != Stage::HttpHead && (first == 0x05 || connection.stage != Stage::Greeting)) {
        advanceSocks5(connection);
    } else {
        advanceHttp(connection);
    }
}

// Version, command, port, IPv4 address, user id ending in 0; an address 0.0.0.x (x > 0) is followed by a host
// name ending in 0 (SOCKS4a).
void MixedPort::Loop::advanceSocks4(Connection& connection) {
    auto& head = connection.head;
    if (login_) {
        // SOCKS4 has no password.
        end(connection);
        return;
    }
    const auto userEnd = head.size() < 9 ? std::string::npos : head.find('\0', 8);
    if (userEnd == std::string::npos) {
        return;
    }
    const auto port = head.substr(2, 2);
    const auto ip = head.substr(4, 4);
    const bool named = ip.compare(0, 3, std::string(3, '\0')) == 0 && ip[3] != 0;
    std::string address = '\x01' + ip + port;
    std::size_t requestLength = userEnd + 1;
    if (named) {
        const auto hostEnd = head.find('\0', userEnd + 1);
        if (hostEnd == std::string::npos) {
            return;
        }
        const auto host = head.substr(userEnd + 1, hostEnd - userEnd - 1);
        if (host.empty() || host.size() > 255) {
            end(connection);
            return;
        }
        address = std::string{'\x03', static_cast<char>(host.size())} + host + port;
        requestLength = hostEnd + 1;
    }
    if (head[1] != 0x01) {
        // Only CONNECT.
        sendSmall(connection, std::string{'\x00', '\x5b'} + port + ip);
        end(connection);
        return;
    }
    connection.reply = std::string{'\x00', '\x5a'} + port + ip;
    connection.failure = std::string{'\x00', '\x5b'} + port + ip;
    const auto rest = head.substr(requestLength);
    head.clear();
    connectTo(connection, address, rest, connection.failure);
}

void MixedPort::Loop::advanceSocks5(Connection& connection) {
    auto& head = connection.head;
    if (connection.stage == Stage::Greeting) {
        // Version, method count, methods.
        if (head.size() < 2 || head.size() < 2u + static_cast<unsigned char>(head[1])) {
            return;
        }
        const std::size_t greeting = 2u + static_cast<unsigned char>(head[1]);
        const char wanted = login_ ? '\x02' : '\x00';
        if (std::string_view(head).substr(2, greeting - 2).find(wanted) == std::string_view::npos) {
            sendSmall(connection, std::string_view("\x05\xff", 2));
            end(connection);
            return;
        }
        sendSmall(connection, std::string{'\x05', wanted});
        head.erase(0, greeting);
        connection.stage = login_ ? Stage::SocksLogin : Stage::SocksRequest;
    }
    if (connection.stage == Stage::SocksLogin) {
        // Version 1, user, password.
        if (head.size() < 2) {
            return;
        }
        const std::size_t userLength = static_cast<unsigned char>(head[1]);
        if (head.size() < 3 + userLength) {
            return;
        }
        const std::size_t passwordLength = static_cast<unsigned char>(head[2 + userLength]);
        const std::size_t loginLength = 3 + userLength + passwordLength;
        if (head.size() < loginLength) {
            return;
        }
        const std::string_view sent(head);
        const bool accepted = head[0] == 0x01 && sameSecret(sent.substr(2, userLength), login_->user) &&
                              sameSecret(sent.substr(3 + userLength, passwordLength), login_->password);
        sendSmall(connection, accepted ? std::string_view("\x01\x00", 2) : std::string_view("\x01\x01", 2));
        if (!accepted) {
            end(connection);
            return;
        }
        head.erase(0, loginLength);
        connection.stage = Stage::SocksRequest;
    }
    // Version, command, reserved, address.
    if (head.size() < 4) {
        return;
    }
    const auto addressLength = socksAddressLength(std::string_view(head).substr(3));
    if (!addressLength || head[0] != 0x05) {
        sendSmall(connection, socks5Reply(head[0] != 0x05 ? kSocks5Failed : kSocks5AddressUnsupported));
        end(connection);
        return;
    }
    if (*addressLength == 0) {
        return;
    }
    const auto address = head.substr(3, *addressLength);
    const auto rest = head.substr(3 + *addressLength);
    const char command = head[1];
    head.clear();
    if (command == 0x01) {
        connection.reply = socks5Reply(kSocks5Succeeded);
        connection.failure = socks5Reply(kSocks5Failed);
        connectTo(connection, address, rest, socks5Reply(kSocks5AddressUnsupported));
    } else if (command == 0x03) {
        associate(connection, address);
    } else {
        sendSmall(connection, socks5Reply(kSocks5CommandUnsupported));
        end(connection);
    }
}

// A client's connection goes on as a trojan stream to `address`, with what the client sent past its request.
void MixedPort::Loop::connectTo(Connection& connection, std::string_view address, std::string_view rest,
                                std::string_view refusal) {
    if (!plainSocksAddress(address)) {
        sendSmall(connection, refusal);
        end(connection);
        return;
    }
    connection.target = address;
    connection.prelude = rest;
    startEngine(connection);
}

// The port is the HTTP proxy: a CONNECT is answered here, and a plain request goes to its server in origin-form, on a
// stream of its own that ends with the server's answer.
void MixedPort::Loop::advanceHttp(Connection& connection) {
    connection.stage = Stage::HttpHead;
    auto request = readProxyRequest(connection.head, login_ ? std::optional(basicToken_) : std::nullopt);
    switch (request.outcome) {
    case ProxyRequest::Outcome::Incomplete:
        return;
    case ProxyRequest::Outcome::LoginRefused:
        sendSmall(connection, kAuthenticationAsked);
        end(connection);
        return;
    case ProxyRequest::Outcome::Refused:
        sendSmall(connection, kBadRequest);
        end(connection);
        return;
    case ProxyRequest::Outcome::Ready:
        break;
    }
    // What the client sent is its traffic, head and all, as with every other byte it sends.
    port_.uplink_.fetch_add(static_cast<std::int64_t>(connection.head.size()), std::memory_order_relaxed);
    const auto rest = std::exchange(connection.head, {}).substr(request.length);
    connection.failure = kBadGateway;
    if (request.tunnel) {
        connection.reply = kTunnelEstablished;
        connectTo(connection, request.address, rest, kBadRequest);
        return;
    }
    connection.awaitsAnswer = true;
    connectTo(connection, request.address, std::move(request.forwarded) + rest, kBadRequest);
}

// A short answer during the handshake; a client whose buffer cannot take a few bytes is gone.
void MixedPort::Loop::sendSmall(Connection& connection, std::string_view bytes) {
    send(connection.clientFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

} // namespace zelno::corelib
