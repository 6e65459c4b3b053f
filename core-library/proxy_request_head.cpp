// The heads of an HTTP proxy client's request and of the server's answer, read the one way the mixed port forwards.
#include "proxy_request_head.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <set>
#include <vector>

namespace zelno::corelib {
namespace {

// The case is folded so that header names, schemes and codings compare whatever their spelling.
// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char above 0x7f can be.
std::string lowered(std::string_view text) {
    std::string copy(text);
    std::ranges::transform(copy, copy.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return copy;
}

std::string_view withoutBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Takes digits only, so a sign, a blank or a list such as "5, 5" gives nothing. The cap of 18
// digits keeps the sum below from overflowing: the largest value, 999999999999999999, fits in 64
// bits. Leading zeros are accepted.
std::optional<std::uint64_t> decimal(std::string_view text) {
    if (text.empty() || text.size() > 18 ||
        !std::ranges::all_of(text, [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// The characters HTTP allows in a method or a header name. Blanks and colons are not among them,
// so "Host :" fails here when the part before the colon is checked.
bool isToken(std::string_view text) {
    static constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::ranges::all_of(text, [](unsigned char c) {
        return std::isalnum(c) != 0 || kMarks.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

// No control character but a tab.
bool isFieldText(std::string_view text) {
    return std::ranges::none_of(text, [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

// Every CR is followed by an LF and every LF follows a CR.
bool endsLinesInCrLf(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((text[i] == '\r' && i + 1 < text.size() && text[i + 1] != '\n') ||
            (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) {
            return false;
        }
    }
    return true;
}

// "host[:port]" or "[v6][:port]", the port `fallback` where none is given; nothing when unreadable.
std::optional<std::string> addressOfAuthority(std::string_view authority, std::optional<std::uint16_t> fallback) {
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        // The brackets stay on the host, because socksAddressOf tells an IPv6 address by them.
        host = authority.substr(0, close + 1);
        const auto after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) {
            return std::nullopt;
        }
        port = after.empty() ? after : after.substr(1);
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        // Splitting at the last colon leaves colons in the host of an IPv6 address without
        // brackets: "::1" becomes host ":" and port "1", which socksAddressOf then refuses.
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    std::optional<std::uint64_t> number = fallback;
    // An empty port takes the fallback where there is one, so "example.com:" with fallback 80
    // means port 80. Without a fallback the empty text goes to decimal, which gives nothing, and
    // the authority is refused.
    if (!port.empty() || !fallback) {
        number = decimal(port);
    }
    if (!number || *number == 0 || *number > 65535) {
        return std::nullopt;
    }
    return socksAddressOf(host, static_cast<std::uint16_t>(*number));
}

// One header line kept for forwarding: the name in lower case for comparing, the text as the
// client spelled it. The text is a view into the caller's bytes and must not outlive them.
struct Line {
    std::string name;
    std::string_view text;
};

} // namespace

bool sameSecret(std::string_view sent, std::string_view expected) {
    // A difference in length is noted first, since the loop covers only the length of `expected`.
    // Differences are gathered with OR instead of returning at the first one, and a missing byte
    // of `sent` counts as 0.
    unsigned char differs = sent.size() != expected.size() ? 1 : 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        differs |= static_cast<unsigned char>((i < sent.size() ? sent[i] : 0) ^ expected[i]);
    }
    return differs == 0;
}

bool plainHostName(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_';
    });
}

// The result is a type byte (1 for IPv4, 3 for a name, 4 for IPv6), the address, then the port
// with its high byte first: port 443 ends it with 0x01 0xBB.
std::optional<std::string> socksAddressOf(std::string_view host, std::uint16_t port) {
    const std::string portBytes{static_cast<char>(port >> 8), static_cast<char>(port & 0xff)};
    // inet_pton needs a terminated string, which a view does not promise, hence the copy. The
    // brackets are taken off for it.
    const std::string text(host.starts_with('[') && host.ends_with(']') ? host.substr(1, host.size() - 2) : host);
    if (host.starts_with('[')) {
        std::array<char, 16> bytes{};
        if (!host.ends_with(']') || inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) {
            return std::nullopt;
        }
        return '\x04' + std::string(bytes.data(), bytes.size()) + portBytes;
    }
    std::array<char, 4> bytes{};
    if (inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) {
        return '\x01' + std::string(bytes.data(), bytes.size()) + portBytes;
    }
    if (!plainHostName(host) || host.size() > 255) {
        return std::nullopt;
    }
    return std::string{'\x03', static_cast<char>(host.size())} + std::string(host) + portBytes;
}

ProxyRequest readProxyRequest(std::string_view bytes, const std::optional<std::string>& clientLogin) {
    using Outcome = ProxyRequest::Outcome;
    ProxyRequest request;
    const auto refused = [&request] {
        request.outcome = Outcome::Refused;
        return request;
    };
    // An empty line before a request is to be ignored: some clients end a body with one more.
    std::size_t start = 0;
    while (bytes.substr(start).starts_with("\r\n")) {
        start += 2;
    }
    const auto rest = bytes.substr(start);
    const auto end = rest.find("\r\n\r\n");
    // A whole head keeps the CRLF of its last line but not the blank line, so each search for a
    // line end below succeeds. An unfinished head is all that has come so far, which lets a bad
    // line ending be refused before the rest arrives.
    const auto head = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 2);
    // A CR at the very end may still be waiting for its LF, so it is set aside.
    if (!endsLinesInCrLf(head.ends_with('\r') ? head.substr(0, head.size() - 1) : head)) {
        return refused();
    }
    if (end == std::string_view::npos) {
        // A head that fits has its blank line within the limit, so once that many bytes hold none,
        // waiting for more cannot help.
        return rest.size() >= kProxyHeadLimit ? refused() : request;
    }
    if (end + 4 > kProxyHeadLimit) {
        return refused();
    }
    // Counts the skipped empty lines too, so what follows the head starts at this offset in
    // `bytes`. It is set before the login check, so a LoginRefused result carries it as well.
    request.length = start + end + 4;

    const auto requestLineEnd = head.find("\r\n");
    const auto requestLine = head.substr(0, requestLineEnd);
    const auto firstSpace = requestLine.find(' ');
    // Without a first space, firstSpace + 1 wraps round to 0; this search then finds nothing
    // either, and the check below refuses the line.
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos ||
        requestLine.find(' ', secondSpace + 1) != std::string_view::npos) {
        return refused();
    }
    const auto method = requestLine.substr(0, firstSpace);
    const auto target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const auto version = requestLine.substr(secondSpace + 1);
    if (!isToken(method) || target.empty() || !isFieldText(target) || target.find('\t') != std::string_view::npos ||
        (version != "HTTP/1.1" && version != "HTTP/1.0")) {
        return refused();
    }

    // With no login configured the client counts as logged in from the start.
    bool loggedIn = !clientLogin;
    int lengths = 0;
    int codings = 0;
    int hosts = 0;
    std::vector<Line> kept;
    std::set<std::string> namedHopByHop;
    for (auto at = requestLineEnd + 2; at < head.size();) {
        const auto next = head.find("\r\n", at);
        const auto line = head.substr(at, next - at);
        at = next + 2;
        const auto colon = line.find(':');
        // A folded line, or a name with blanks, is read one way by one reader and another way by the next.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)) || !isFieldText(line)) {
            return refused();
        }
        auto name = lowered(line.substr(0, colon));
        const auto value = withoutBlanks(line.substr(colon + 1));
        // The header is dropped whether or not it matches, so the login never reaches the server.
        // One matching header is enough; later ones are not compared.
        if (name == "proxy-authorization") {
            if (clientLogin && !loggedIn && lowered(value.substr(0, 6)) == "basic ") {
                loggedIn = sameSecret(withoutBlanks(value.substr(6)), *clientLogin);
            }
            continue;
        }
        if (name == "connection") {
            // "close, X-Foo" adds "close" and "x-foo". The names are only collected here and
            // applied when the head is written, since a header may come before the Connection line
            // that names it.
            for (std::size_t from = 0; from <= value.size();) {
                const auto comma = std::min(value.find(',', from), value.size());
                namedHopByHop.insert(lowered(withoutBlanks(value.substr(from, comma - from))));
                from = comma + 1;
            }
            continue;
        }
        if (name == "proxy-connection" || name == "keep-alive" || name == "te" || name == "upgrade") {
            continue;
        }
        if (name == "content-length") {
            // Counted rather than compared: two lengths are refused below even when they are
            // equal.
            ++lengths;
            if (!decimal(value)) {
                return refused();
            }
        } else if (name == "transfer-encoding") {
            ++codings;
            // Only a body whose last coding is chunked can be told apart from what follows it.
            const auto comma = value.rfind(',');
            // "gzip, chunked" passes and "chunked, gzip" is refused.
            if (lowered(withoutBlanks(value.substr(comma == std::string_view::npos ? 0 : comma + 1))) != "chunked") {
                return refused();
            }
        } else if (name == "host") {
            ++hosts;
        }
        kept.push_back({std::move(name), line});
    }
    // These checks come before the login result, so a head with unclear framing is Refused even
    // when the login is wrong or absent.
    if (lengths > 1 || codings > 1 || hosts > 1 || (lengths > 0 && codings > 0) ||
        (codings > 0 && version == "HTTP/1.0")) {
        return refused();
    }
    if (!loggedIn) {
        request.outcome = Outcome::LoginRefused;
        return request;
    }

    std::string_view authority;
    std::string_view path = "/";
    // Stays empty for a CONNECT, whose target must therefore name its port.
    std::optional<std::uint16_t> defaultPort;
    request.tunnel = lowered(method) == "connect";
    if (request.tunnel) {
        authority = target;
    } else {
        static constexpr std::string_view kScheme = "http://";
        if (lowered(target.substr(0, kScheme.size())) != kScheme) {
            return refused();
        }
        const auto afterScheme = target.substr(kScheme.size());
        const auto pathAt = std::min(afterScheme.find_first_of("/?"), afterScheme.size());
        authority = afterScheme.substr(0, pathAt);
        if (pathAt < afterScheme.size()) {
            path = afterScheme.substr(pathAt);
        }
        defaultPort = 80;
    }
    // An authority with '@' carries user information and is refused rather than stripped.
    auto address =
        authority.find('@') == std::string_view::npos ? addressOfAuthority(authority, defaultPort) : std::nullopt;
    if (!address) {
        return refused();
    }
    request.address = std::move(*address);
    if (!request.tunnel) {
        auto& forwarded = request.forwarded;
        forwarded.append(method).append(" ");
        if (path.starts_with('?')) {
            forwarded.append("/");
        }
        forwarded.append(path).append(" ").append(version).append("\r\n");
        for (const auto& [name, text] : kept) {
            // What the client's Connection header names is for the hop to the port only; the framing stays.
            if (!namedHopByHop.contains(name) || name == "content-length" || name == "transfer-encoding" ||
                name == "host") {
                forwarded.append(text).append("\r\n");
            }
        }
        if (hosts == 0) {
            forwarded.append("Host: ").append(authority).append("\r\n");
        }
        forwarded.append("Connection: close\r\n\r\n");
    }
    request.outcome = Outcome::Ready;
    return request;
}

ServerAnswer readServerAnswer(std::string_view bytes) {
    using Outcome = ServerAnswer::Outcome;
    ServerAnswer answer;
    // A server may end its lines in a bare LF; the client gets them in CRLF.
    const auto crlf = bytes.find("\r\n\r\n");
    const auto lf = bytes.find("\n\n");
    // npos is the largest value, so an ending that was not found loses to one that was. In
    // "HTTP/1.1 200 OK" with a CRLF blank line, crlf is 15 and the head ends at 19.
    const auto end =
        std::min(crlf == std::string_view::npos ? crlf : crlf + 4, lf == std::string_view::npos ? lf : lf + 2);
    if (end == std::string_view::npos) {
        answer.outcome = bytes.size() >= kServerHeadLimit ? Outcome::Unreadable : Outcome::Incomplete;
        return answer;
    }
    answer.length = end;
    const auto head = bytes.substr(0, end);
    const auto statusEnd = head.find('\n');
    auto status = head.substr(0, statusEnd);
    if (status.ends_with('\r')) {
        status.remove_suffix(1);
    }
    // The size is checked before the fixed positions are read: a space at 8, three digits from 9
    // to 11, then either the end or another space.
    if (!status.starts_with("HTTP/1.") || status.size() < 12 || status[8] != ' ' ||
        !std::all_of(status.begin() + 9, status.begin() + 12, [](unsigned char c) { return std::isdigit(c); }) ||
        (status.size() > 12 && status[12] != ' ')) {
        answer.outcome = Outcome::Unreadable;
        return answer;
    }
    // Another head follows an interim answer, so it passes unchanged. 101 counts as final because
    // it ends the HTTP exchange on the connection.
    if (status[9] == '1' && status.substr(9, 3) != "101") {
        answer.outcome = Outcome::Interim;
        answer.forwarded = std::string(head);
        return answer;
    }
    answer.outcome = Outcome::Final;
    auto& forwarded = answer.forwarded;
    forwarded.append(status).append("\r\n");
    for (auto at = statusEnd + 1; at < head.size();) {
        const auto next = head.find('\n', at);
        auto line = head.substr(at, next - at);
        at = next + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // The blank line is not copied; the one appended after the loop closes the head, behind
        // the new Connection header.
        if (line.empty()) {
            break;
        }
        // Blanks round the name are trimmed, so "Connection : keep-alive" is dropped as well.
        const auto name = lowered(withoutBlanks(line.substr(0, line.find(':'))));
        if (name != "connection" && name != "keep-alive" && name != "proxy-connection") {
            forwarded.append(line).append("\r\n");
        }
    }
    forwarded.append("Connection: close\r\n\r\n");
    return answer;
}

} // namespace zelno::corelib
