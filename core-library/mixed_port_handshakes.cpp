// The SOCKS4(a), SOCKS5 and HTTP proxy handshakes of the mixed port's clients, up to the request for the engine.
#include "mixed_port_loop.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>

namespace zelno::corelib {

using namespace mixed;

namespace {

// "host:port" of a SOCKS address, for an HTTP CONNECT; nothing for a name that could be read as more than a host.
std::optional<std::string> authorityOf(std::string_view address) {
    const auto port = std::to_string(static_cast<unsigned char>(address[address.size() - 2]) << 8 |
                                     static_cast<unsigned char>(address.back()));
    char text[INET6_ADDRSTRLEN] = {};
    switch (address[0]) {
    case 0x01:
        inet_ntop(AF_INET, address.data() + 1, text, sizeof(text));
        return std::string(text) + ":" + port;
    case 0x04:
        inet_ntop(AF_INET6, address.data() + 1, text, sizeof(text));
        return "[" + std::string(text) + "]:" + port;
    default: {
        const auto name = address.substr(2, address.size() - 4);
        const bool plain = !name.empty() && std::ranges::all_of(name, [](unsigned char c) {
            return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_';
        });
        return plain ? std::optional(std::string(name) + ":" + port) : std::nullopt;
    }
    }
}

constexpr std::string_view kAuthenticationAsked = "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: "
                                                  "Basic realm=\"proxy\"\r\nContent-Length: 0\r\nConnection: "
                                                  "close\r\n\r\n";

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
    const auto rest = head.substr(requestLength);
    head.clear();
    connectThroughHttp(connection, address, rest, std::string{'\x00', '\x5b'} + port + ip);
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
        connectThroughHttp(connection, address, rest, socks5Reply(kSocks5AddressUnsupported));
    } else if (command == 0x03) {
        associate(connection, address);
    } else {
        sendSmall(connection, socks5Reply(kSocks5CommandUnsupported));
        end(connection);
    }
}

// A SOCKS client's connection goes through the engine's HTTP inbound, which checks a sharing login again.
void MixedPort::Loop::connectThroughHttp(Connection& connection, std::string_view address, std::string_view rest,
                                         std::string_view refusal) {
    const auto authority = authorityOf(address);
    if (!authority) {
        sendSmall(connection, refusal);
        end(connection);
        return;
    }
    connection.authority = *authority;
    connection.prelude = rest;
    connection.awaitsAnswer = true;
    startEngine(connection);
}

// The head is read through here only to check the client's login: it goes to the engine as it came, with the
// engine's login given it then.
void MixedPort::Loop::advanceHttp(Connection& connection) {
    connection.stage = Stage::HttpHead;
    ProxyRequestStream check({}, login_ ? std::optional(basicToken_) : std::nullopt);
    std::string checked;
    switch (check.take(connection.head, checked)) {
    case ProxyRequestStream::Outcome::Going:
        if (check.heads() > 0) {
            startEngine(connection);
        }
        return;
    case ProxyRequestStream::Outcome::LoginRefused:
        sendSmall(connection, kAuthenticationAsked);
        end(connection);
        return;
    case ProxyRequestStream::Outcome::Malformed:
        end(connection);
        return;
    }
}

// A short answer during the handshake; a client whose buffer cannot take a few bytes is gone.
void MixedPort::Loop::sendSmall(Connection& connection, std::string_view bytes) {
    send(connection.clientFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

} // namespace zelno::corelib
