#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelno::corelib {

// Compares every byte, so the time taken does not tell how much of a guess was right.
bool sameSecret(std::string_view sent, std::string_view expected);

// The most a request or answer head may hold, with its blank line.
inline constexpr std::size_t kProxyHeadLimit = 16 * 1024;
inline constexpr std::size_t kServerHeadLimit = 64 * 1024;

// An HTTP proxy client's request head, read strictly: a head that two readers could take two ways (a line ending in a
// bare LF, a folded line, two lengths, a length beside a transfer coding, a body whose end cannot be told) is refused,
// so that what the server reads is what the port read.
struct ProxyRequest {
    enum class Outcome {
        // Not whole yet.
        Incomplete,
        Ready,
        // The head did not name the client login: the client is asked for it.
        LoginRefused,
        // Not one plain request head.
        Refused,
    };
    Outcome outcome = Outcome::Incomplete;
    // A CONNECT: the rest of the connection is a tunnel to `address`.
    bool tunnel = false;
    // Where the request goes, as SOCKS5 and trojan carry an address: type, address, port.
    std::string address;
    // A plain request's head as the server gets it: in origin-form, without the client's login, the proxy's and the
    // hop-by-hop headers, and saying the connection closes after the answer.
    std::string forwarded;
    // How many of the client's bytes the head took, with any empty lines before it.
    std::size_t length = 0;
};

// `clientLogin` is a Basic token (base64 of "user:password"); without it any client is taken.
ProxyRequest readProxyRequest(std::string_view bytes, const std::optional<std::string>& clientLogin);

// A server's answer head, as the client of a plain request gets it: an interim (1xx) one as it came, the final one
// saying the connection closes after it.
struct ServerAnswer {
    enum class Outcome { Incomplete, Interim, Final, Unreadable };
    Outcome outcome = Outcome::Incomplete;
    // How many of the server's bytes the head took.
    std::size_t length = 0;
    std::string forwarded;
};

ServerAnswer readServerAnswer(std::string_view bytes);

// A host name that can be read as nothing but one: letters, digits, '-', '.' and '_'.
bool plainHostName(std::string_view name);

// `host` (an IPv4 address, an IPv6 one in brackets, or a plain name) with `port`, as SOCKS5 carries an address;
// nothing for a host that is none of those.
std::optional<std::string> socksAddressOf(std::string_view host, std::uint16_t port);

} // namespace zelno::corelib
