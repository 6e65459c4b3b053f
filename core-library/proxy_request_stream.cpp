/*
 * Replaces the login header in a stream of HTTP proxy requests that arrives in pieces of any size.
 * `take` runs a state machine over each piece: heads and chunk framing lines collect in `pending_`
 * until their terminator has come, while body and tunnel bytes go straight to `out`. `takeHead`
 * reads from the headers how the body is framed and so picks the next state. State lasts between
 * calls, so pieces must come in order; a result other than `Going` leaves `pending_` filled, and
 * the stream cannot go on from there.
 */
#include "proxy_request_stream.h"

#include <algorithm>
#include <cctype>

namespace zelno::corelib {
namespace {

// A chunk's size line, extensions and all, or one trailer line.
constexpr std::size_t kLineLimit = 4096;

std::string lowered(std::string_view text) {
    std::string copy(text);
    // The lambda takes `unsigned char` because `std::tolower` is undefined for negative values,
    // which a plain `char` above 127 may be.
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

std::optional<std::uint64_t> decimal(std::string_view text) {
    // Eighteen digits stay below 10^18, so the sum cannot overflow 64 bits. Signs, blanks and an
    // empty value are refused.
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

// A chunk's size, before its extensions.
std::optional<std::uint64_t> chunkSize(std::string_view line) {
    // Reading stops at the first character that is not a hex digit: "1a;name=x" gives "1a", which
    // is 1 * 16 + 10 = 26. Fifteen digits at most keep the value below 2^60.
    const auto digits = line.substr(0, line.find_first_not_of("0123456789abcdefABCDEF"));
    if (digits.empty() || digits.size() > 15) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        value = value * 16 + static_cast<std::uint64_t>(
                                 std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
}

// Moves bytes into `pending` up to and with the first `terminator`: true once it is there, nothing when `limit` bytes
// came without it.
std::optional<bool> gather(std::string& pending, std::string_view& bytes, std::string_view terminator,
                           std::size_t limit) {
    const auto had = pending.size();
    const auto taken = std::min(bytes.size(), limit + 1 - had);
    pending.append(bytes.substr(0, taken));
    // The terminator may straddle two pieces, so the search steps back by one byte less than its
    // length: with 10 bytes held and a terminator of 4 it starts at 7.
    const auto end = pending.find(terminator, had < terminator.size() ? 0 : had - terminator.size() + 1);
    if (end == std::string::npos) {
        bytes.remove_prefix(taken);
        return pending.size() > limit ? std::nullopt : std::optional(false);
    }
    const auto whole = end + terminator.size();
    // Bytes after the terminator were appended too. They are cut off here and stay in `bytes` for
    // the next state: "5\r" held and "\nhello" arriving make a line of 3 bytes, of which 1 is
    // taken from `bytes`.
    pending.resize(whole);
    bytes.remove_prefix(whole - had);
    return true;
}

} // namespace

bool sameSecret(std::string_view sent, std::string_view expected) {
    unsigned char differs = sent.size() != expected.size() ? 1 : 0;
    // The loop's length depends on `expected` alone. Bytes missing from `sent` count as 0, which
    // cannot make it match since the length difference is already noted in `differs`.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        differs |= static_cast<unsigned char>((i < sent.size() ? sent[i] : 0) ^ expected[i]);
    }
    return differs == 0;
}

ProxyRequestStream::ProxyRequestStream(std::string engineLogin, std::optional<std::string> clientLogin)
    : engineLogin_(std::move(engineLogin))
    , clientLogin_(std::move(clientLogin)) {}

ProxyRequestStream::Outcome ProxyRequestStream::take(std::string_view bytes, std::string& out) {
    while (!bytes.empty()) {
        switch (state_) {
        case State::Tunnel:
            out.append(bytes);
            return Outcome::Going;
        case State::Body:
        case State::ChunkData: {
            // The smaller value is picked in 64 bits, as `left_` may exceed `size_t` on some
            // platforms; the result never exceeds `bytes.size()`, so the cast loses nothing.
            const auto passed = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size()));
            out.append(bytes.substr(0, passed));
            bytes.remove_prefix(passed);
            left_ -= passed;
            if (left_ == 0) {
                // A body ends right where the next head begins, but a chunk's data is followed by
                // a line break of its own.
                state_ = state_ == State::Body ? State::Head : State::ChunkEnd;
            }
            break;
        }
        case State::Head: {
            // An empty line before a request is to be ignored: some clients end a body with one more.
            while (pending_.empty() && !bytes.empty() && (bytes.front() == '\r' || bytes.front() == '\n')) {
                bytes.remove_prefix(1);
            }
            if (bytes.empty()) {
                return Outcome::Going;
            }
            const auto whole = gather(pending_, bytes, "\r\n\r\n", kHeadLimit);
            if (!whole) {
                return Outcome::Malformed;
            }
            if (*whole) {
                // On refusal nothing of this head is in `out`, though earlier requests from the
                // same piece may be.
                if (const auto outcome = takeHead(out); outcome != Outcome::Going) {
                    return outcome;
                }
            }
            break;
        }
        case State::ChunkLine:
        case State::ChunkEnd:
        case State::Trailers:
            if (const auto outcome = takeLine(bytes, out); outcome != Outcome::Going) {
                return outcome;
            }
            break;
        }
    }
    return Outcome::Going;
}

ProxyRequestStream::Outcome ProxyRequestStream::takeLine(std::string_view& bytes, std::string& out) {
    const auto whole = gather(pending_, bytes, "\r\n", kLineLimit);
    if (!whole) {
        return Outcome::Malformed;
    }
    // The line is unfinished and `gather` has used up `bytes`, which ends the loop in `take`.
    if (!*whole) {
        return Outcome::Going;
    }
    const std::string_view line = std::string_view(pending_).substr(0, pending_.size() - 2);
    switch (state_) {
    case State::ChunkLine: {
        const auto size = chunkSize(line);
        if (!size) {
            return Outcome::Malformed;
        }
        left_ = *size;
        // A size of 0 marks the last chunk. It also leaves `left_` at 0, where the count of
        // trailer bytes has to start.
        state_ = *size == 0 ? State::Trailers : State::ChunkData;
        break;
    }
    case State::ChunkEnd:
        if (!line.empty()) {
            return Outcome::Malformed;
        }
        state_ = State::ChunkLine;
        break;
    default:
        // Trailers end with an empty line; `left_` counts what they hold.
        left_ += pending_.size();
        if (left_ > kHeadLimit) {
            return Outcome::Malformed;
        }
        if (line.empty()) {
            left_ = 0;
            state_ = State::Head;
        }
        break;
    }
    // The line goes on as received, extensions and line break included, but only after its check
    // has passed.
    out.append(pending_);
    pending_.clear();
    return Outcome::Going;
}

ProxyRequestStream::Outcome ProxyRequestStream::takeHead(std::string& out) {
    const std::string_view head(pending_);
    const auto requestLineEnd = head.find("\r\n");
    const auto requestLine = head.substr(0, requestLineEnd);
    const auto space = requestLine.find(' ');
    if (space == std::string_view::npos || space == 0) {
        return Outcome::Malformed;
    }
    const bool connect = lowered(requestLine.substr(0, space)) == "connect";
    std::string kept;
    bool loggedIn = !clientLogin_;
    // Whether the last header was left out, so that its folded lines are left out with it.
    bool dropping = false;
    std::optional<std::uint64_t> length;
    std::optional<std::string> encoding;
    // The lines between the request line and the blank one.
    for (auto at = requestLineEnd + 2; at + 2 < head.size();) {
        // Always found, since the head ends in a blank line. For "GET /\r\n\r\n" the loop never
        // runs: `at` is 7 and the size 9.
        const auto next = head.find("\r\n", at);
        const auto line = head.substr(at, next - at);
        at = next + 2;
        // A folded line belongs to the header before it.
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            if (!dropping) {
                kept.append(line).append("\r\n");
            }
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            return Outcome::Malformed;
        }
        const auto name = lowered(line.substr(0, colon));
        const auto value = withoutBlanks(line.substr(colon + 1));
        // Left out whether it matches or not. With several such headers, one match is enough.
        dropping = name == "proxy-authorization";
        if (dropping) {
            if (clientLogin_ && !loggedIn && lowered(value.substr(0, 6)) == "basic ") {
                loggedIn = sameSecret(withoutBlanks(value.substr(6)), *clientLogin_);
            }
            continue;
        }
        if (name == "content-length") {
            const auto parsed = decimal(value);
            // A repeated length is accepted only if it has the same value.
            if (!parsed || (length && *length != *parsed)) {
                return Outcome::Malformed;
            }
            length = parsed;
        } else if (name == "transfer-encoding") {
            encoding = lowered(value);
        }
        kept.append(line).append("\r\n");
    }
    // Checked after the loop because the login may stand anywhere among the headers.
    if (!loggedIn) {
        return Outcome::LoginRefused;
    }
    auto next = State::Head;
    if (connect) {
        next = State::Tunnel;
    } else if (encoding) {
        // Only a body whose last coding is chunked can be told apart from the next request.
        const auto comma = encoding->rfind(',');
        const auto last = withoutBlanks(std::string_view(*encoding).substr(comma == std::string::npos ? 0 : comma + 1));
        if (last != "chunked") {
            return Outcome::Malformed;
        }
        next = State::ChunkLine;
    } else if (length && *length > 0) {
        left_ = *length;
        next = State::Body;
    }
    out.append(requestLine).append("\r\nProxy-Authorization: Basic ").append(engineLogin_).append("\r\n");
    out.append(kept).append("\r\n");
    // `requestLine` points into `pending_`, so this must come after the appends.
    pending_.clear();
    ++heads_;
    state_ = next;
    return Outcome::Going;
}

} // namespace zelno::corelib
