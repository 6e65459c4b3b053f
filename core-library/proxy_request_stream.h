#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelno::corelib {

// Compares every byte, so the time taken does not tell how much of a guess was right.
bool sameSecret(std::string_view sent, std::string_view expected);

// An HTTP proxy client's stream of requests on its way to the engine, cut at each request: the engine asks for a login
// on every request of a connection, and the client knows none. Each head leaves with the engine's login in place of
// whatever the client sent for one; bodies, by length or in chunks, pass as they are. After a CONNECT the rest is the
// tunnel's.
class ProxyRequestStream final {
public:
    enum class Outcome {
        Going,
        // The head did not name `clientLogin`: the client is asked for it, the engine hears nothing of it.
        LoginRefused,
        // Not a stream of HTTP requests, or a head or chunk line longer than any client sends.
        Malformed,
    };

    // The most a head may hold, with its blank line.
    static constexpr std::size_t kHeadLimit = 16 * 1024;

    // `engineLogin` and `clientLogin` are Basic tokens (base64 of "user:password"); without `clientLogin` any client
    // is taken.
    ProxyRequestStream(std::string engineLogin, std::optional<std::string> clientLogin);

    // Takes what the client sent and appends what goes on to the engine to `out`.
    Outcome take(std::string_view bytes, std::string& out);

    // A CONNECT went through: what follows passes as it is.
    bool tunnelling() const { return state_ == State::Tunnel; }
    // How many heads went through whole.
    std::size_t heads() const { return heads_; }

private:
    enum class State { Head, Body, ChunkLine, ChunkData, ChunkEnd, Trailers, Tunnel };

    Outcome takeHead(std::string& out);
    Outcome takeLine(std::string_view& bytes, std::string& out);

    std::string engineLogin_;
    std::optional<std::string> clientLogin_;
    State state_ = State::Head;
    // The head, chunk line or trailer line read so far.
    std::string pending_;
    std::uint64_t left_ = 0;
    std::size_t heads_ = 0;
};

} // namespace zelno::corelib
