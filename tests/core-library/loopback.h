#pragma once

#include "unix_socket.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zelno::test {

// A socket closed with its owner.
class Socket {
public:
    explicit Socket(int fd = -1)
        : fd_(fd) {}
    Socket(Socket&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)) {}
    Socket& operator=(Socket&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Socket() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// The port a socket is bound to; 0 when it is bound to none.
inline std::uint16_t localPort(const Socket& socket) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

inline Socket connectLoopback(std::uint16_t port, int type = SOCK_STREAM) {
    Socket socket(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return Socket();
    }
    timeval limit{.tv_sec = 10, .tv_usec = 0};
    setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    return socket;
}

inline bool sendAll(const Socket& socket, std::string_view bytes) {
    return send(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Reads exactly `count` bytes; fewer when the peer closes or the read times out.
inline std::string receive(const Socket& socket, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const auto n = recv(socket.fd(), bytes.data() + got, count - got, 0);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

inline std::string receiveAll(const Socket& socket) {
    std::string bytes;
    char chunk[4096];
    while (true) {
        const auto n = recv(socket.fd(), chunk, sizeof(chunk), 0);
        if (n <= 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

// The next connection to a listening socket, its reads limited like a connected socket's; none when none came within
// `wait`.
inline Socket acceptWithin(const Socket& listener, std::chrono::milliseconds wait) {
    pollfd watched{listener.fd(), POLLIN, 0};
    if (poll(&watched, 1, static_cast<int>(wait.count())) <= 0) {
        return Socket();
    }
    Socket accepted(accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    timeval limit{.tv_sec = 10, .tv_usec = 0};
    setsockopt(accepted.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    return accepted;
}

inline Socket connectUnix(const std::string& path) {
    Socket socket(corelib::connectUnix(path));
    timeval limit{.tv_sec = 10, .tv_usec = 0};
    setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    return socket;
}

// A TCP socket listening on 127.0.0.1, on a port the system chose.
class LoopbackListener {
public:
    LoopbackListener()
        : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(socket_.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        // As long a queue as the engine's.
        listen(socket_.fd(), SOMAXCONN);
        getsockname(socket_.fd(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }

    std::uint16_t port() const { return port_; }
    int fd() const { return socket_.fd(); }

    Socket next(std::chrono::milliseconds wait) const { return acceptWithin(socket_, wait); }

private:
    Socket socket_;
    std::uint16_t port_ = 0;
};

// A port on 127.0.0.1 that the system chose and that stays this test's while the object lives: bound and listening on
// nothing, so a connection to it is refused, the system gives it to no program's connection, and only a socket that
// shares it (SO_REUSEADDR, as the core's mixed port and the engine's inbounds bind) can listen there. What is to listen
// on a port it is told of in advance listens on one of these: a port found free and let go could be taken before.
class ReservedPort {
public:
    ReservedPort()
        : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const int on = 1;
        setsockopt(socket_.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(socket_.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
            getsockname(socket_.fd(), reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }

    std::uint16_t port() const { return port_; }

private:
    Socket socket_;
    std::uint16_t port_ = 0;
};

// The head of one HTTP request, up to its blank line; less when the client stops sending before it.
inline std::string requestHead(const Socket& client) {
    std::string request;
    char chunk[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const auto n = recv(client.fd(), chunk, sizeof(chunk), 0);
        if (n <= 0) {
            break;
        }
        request.append(chunk, static_cast<std::size_t>(n));
    }
    return request;
}

// A Unix socket listening in a folder of its own, as the engine's inbounds do; both go with it.
class UnixListener {
public:
    UnixListener() {
        char folder[] = "/tmp/zelno-listener-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            return;
        }
        folder_ = folder;
        path_ = folder_ + "/inbound";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
        socket_ = Socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        bind(socket_.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        // As long a queue as the engine's: a client's connect to a Unix socket whose queue is full fails at once.
        listen(socket_.fd(), SOMAXCONN);
    }
    UnixListener(const UnixListener&) = delete;
    UnixListener& operator=(const UnixListener&) = delete;
    ~UnixListener() {
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }

    const std::string& path() const { return path_; }
    Socket next(std::chrono::milliseconds wait) const { return acceptWithin(socket_, wait); }

private:
    std::string folder_;
    std::string path_;
    Socket socket_;
};

// An HTTP server answering every request with one body; counts the requests it served.
template <typename Listener> class HttpServerOn {
public:
    explicit HttpServerOn(std::string body)
        : body_(std::move(body)) {
        thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
    }

    std::uint16_t port() const { return listener_.port(); }
    const std::string& path() const { return listener_.path(); }
    int served() const { return served_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }

private:
    void serve(const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            const auto client = listener_.next(std::chrono::milliseconds(50));
            if (!client.valid()) {
                continue;
            }
            const bool head = requestHead(client).starts_with("HEAD ");
            // Counted before the answer goes out, so a client that has it sees the count.
            ++served_;
            // The body apart from the head: a large one is not copied.
            if (sendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                                    "\r\nConnection: close\r\n\r\n") &&
                !head) {
                sendAll(client, body_);
            }
        }
    }

    std::string body_;
    Listener listener_;
    std::atomic<int> served_{0};
    std::jthread thread_;
};
// On 127.0.0.1, at port() and url().
using LoopbackHttpServer = HttpServerOn<LoopbackListener>;
// On a Unix socket at path(), as an HTTP proxy the engine's inbound stands in for: it answers any request.
using UnixHttpServer = HttpServerOn<UnixListener>;

// The body of an HTTP answer "200 OK"; nothing for any other answer.
inline std::optional<std::string> okBody(const std::string& answer) {
    const auto bodyAt = answer.find("\r\n\r\n");
    if (!answer.starts_with("HTTP/1.1 200") || bodyAt == std::string::npos) {
        return std::nullopt;
    }
    return answer.substr(bodyAt + 4);
}

// A SOCKS address of 127.0.0.1 and a port, as requests and UDP headers carry it.
inline std::string socksLoopbackAddress(std::uint16_t port) {
    return {'\x01', '\x7f', '\x00', '\x00', '\x01', static_cast<char>(port >> 8), static_cast<char>(port & 0xff)};
}

// The body of a GET through an HTTP proxy; nothing when no whole answer came. `headers` are more header lines, each
// ending in CRLF.
inline std::optional<std::string> fetchThroughHttpProxy(std::uint16_t proxyPort, const std::string& url,
                                                        const std::string& headers = {}) {
    const auto socket = connectLoopback(proxyPort);
    const auto host = url.substr(7, url.find('/', 7) - 7);
    if (!socket.valid() || !sendAll(socket, "GET " + url + " HTTP/1.1\r\nHost: " + host + "\r\n" + headers +
                                                "Connection: close\r\n\r\n")) {
        return std::nullopt;
    }
    return okBody(receiveAll(socket));
}

// A SOCKS5 user name and password.
struct SocksLogin {
    std::string user;
    std::string password;
};

// Opens a SOCKS5 session, without authentication or with the login given, and asks for `command` to 127.0.0.1:port;
// the reply's bound address lands in `bound`.
inline Socket socks5Request(std::uint16_t proxyPort, std::uint8_t command, std::uint16_t port,
                            sockaddr_in* bound = nullptr, const std::optional<SocksLogin>& login = std::nullopt) {
    auto socket = connectLoopback(proxyPort);
    const char method = login ? '\x02' : '\x00';
    if (!socket.valid() || !sendAll(socket, std::string{'\x05', '\x01', method}) ||
        receive(socket, 2) != std::string{'\x05', method}) {
        return Socket();
    }
    if (login && (!sendAll(socket, std::string{'\x01', static_cast<char>(login->user.size())} + login->user +
                                       static_cast<char>(login->password.size()) + login->password) ||
                  receive(socket, 2) != std::string("\x01\x00", 2))) {
        return Socket();
    }
    const auto request = std::string{'\x05', static_cast<char>(command), '\x00'} + socksLoopbackAddress(port);
    const auto reply = sendAll(socket, request) ? receive(socket, 10) : std::string();
    if (reply.size() != 10 || reply[0] != '\x05' || reply[1] != '\x00' || reply[3] != '\x01') {
        return Socket();
    }
    if (bound != nullptr) {
        bound->sin_family = AF_INET;
        std::memcpy(&bound->sin_addr, reply.data() + 4, 4);
        std::memcpy(&bound->sin_port, reply.data() + 8, 2);
    }
    return socket;
}

// The body of a GET of 127.0.0.1:targetPort through a SOCKS5 proxy.
inline std::optional<std::string> fetchThroughSocks5(std::uint16_t proxyPort, std::uint16_t targetPort,
                                                     const std::optional<SocksLogin>& login = std::nullopt) {
    const auto socket = socks5Request(proxyPort, 0x01, targetPort, nullptr, login);
    if (!socket.valid() || !sendAll(socket, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")) {
        return std::nullopt;
    }
    return okBody(receiveAll(socket));
}

// The body of a GET of 127.0.0.1:targetPort through a SOCKS4 proxy.
inline std::optional<std::string> fetchThroughSocks4(std::uint16_t proxyPort, std::uint16_t targetPort) {
    const auto socket = connectLoopback(proxyPort);
    const std::string request{'\x04',
                              '\x01',
                              static_cast<char>(targetPort >> 8),
                              static_cast<char>(targetPort & 0xff),
                              '\x7f',
                              '\x00',
                              '\x00',
                              '\x01',
                              '\x00'};
    if (!socket.valid() || !sendAll(socket, request) || receive(socket, 8).substr(0, 2) != std::string("\x00\x5a", 2) ||
        !sendAll(socket, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")) {
        return std::nullopt;
    }
    return okBody(receiveAll(socket));
}

} // namespace zelno::test
