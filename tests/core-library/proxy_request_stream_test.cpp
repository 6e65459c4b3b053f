#include "proxy_request_stream.h"

#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using corelib::ProxyRequestStream;
using Outcome = ProxyRequestStream::Outcome;

constexpr auto kEngine = "ZW5naW5lOnNlY3JldA==";
const std::string kLogin = std::string("Proxy-Authorization: Basic ") + kEngine + "\r\n";

struct StreamCase {
    const char* name;
    std::optional<std::string> clientLogin;
    std::string sent;
    std::string reached;
    Outcome outcome = Outcome::Going;
    bool tunnelling = false;
};

// What the engine is sent, given the client's bytes at once and one at a time.
TEST(ProxyRequestStreamTest, EachHeadCarriesTheEnginesLoginAndTheRestPassesAsItIs) {
    const std::string body = "a=1\r\n\r\nProxy-Authorization: Basic eA==\r\n\r\n";
    const std::string next = "GET http://b.example/ HTTP/1.1\r\nHost: b.example\r\n\r\n";
    const std::string nextReached = "GET http://b.example/ HTTP/1.1\r\n" + kLogin + "Host: b.example\r\n\r\n";
    const StreamCase cases[] = {
        {"a request", std::nullopt, "GET http://a.example/ HTTP/1.1\r\nHost: a.example\r\n\r\n",
         "GET http://a.example/ HTTP/1.1\r\n" + kLogin + "Host: a.example\r\n\r\n"},
        {"the client's own login is not passed on", std::nullopt,
         "GET http://a.example/ HTTP/1.1\r\nProxy-Authorization: Basic b3RoZXI=\r\n  folded\r\nHost: a.example\r\n\r\n",
         "GET http://a.example/ HTTP/1.1\r\n" + kLogin + "Host: a.example\r\n\r\n"},
        {"requests one after the other", std::nullopt, next + next, nextReached + nextReached},
        {"a body by its length", std::nullopt,
         "POST http://a.example/ HTTP/1.1\r\ncontent-length: " + std::to_string(body.size()) + "\r\n\r\n" + body + next,
         "POST http://a.example/ HTTP/1.1\r\n" + kLogin + "content-length: " + std::to_string(body.size()) +
             "\r\n\r\n" + body + nextReached},
        {"a body in chunks with a trailer", std::nullopt,
         "POST http://a.example/ HTTP/1.1\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n4;x=y\r\nab\r\n\r\n0\r\nT: "
         "1\r\n\r\n" +
             next,
         "POST http://a.example/ HTTP/1.1\r\n" + kLogin +
             "Transfer-Encoding: gzip, Chunked\r\n\r\n4;x=y\r\nab\r\n\r\n0\r\nT: 1\r\n\r\n" + nextReached},
        {"an empty line before a request", std::nullopt, "\r\n" + next, nextReached},
        {"a tunnel", std::nullopt, "CONNECT a.example:443 HTTP/1.1\r\nHost: a.example:443\r\n\r\n" + next,
         "CONNECT a.example:443 HTTP/1.1\r\n" + kLogin + "Host: a.example:443\r\n\r\n" + next, Outcome::Going, true},
        {"the client's login", "cXVvcnZlbDpodW50ZXIy",
         "GET http://b.example/ HTTP/1.1\r\nHost: b.example\r\nproxy-authorization:  basic cXVvcnZlbDpodW50ZXIy "
         "\r\n\r\n",
         nextReached},
        {"no login", "cXVvcnZlbDpodW50ZXIy", next, "", Outcome::LoginRefused},
        {"a wrong login", "cXVvcnZlbDpodW50ZXIy",
         "GET http://b.example/ HTTP/1.1\r\nProxy-Authorization: Basic cXVvcnZlbDpodW50ZXIz\r\n\r\n", "",
         Outcome::LoginRefused},
        {"a later request without the login", "cXVvcnZlbDpodW50ZXIy",
         "GET http://b.example/ HTTP/1.1\r\nHost: b.example\r\nProxy-Authorization: Basic "
         "cXVvcnZlbDpodW50ZXIy\r\n\r\n" +
             next,
         nextReached, Outcome::LoginRefused},
        {"a header without a colon", std::nullopt, "GET / HTTP/1.1\r\nHost\r\n\r\n", "", Outcome::Malformed},
        {"no request line", std::nullopt, "GET\r\n\r\n", "", Outcome::Malformed},
        {"two lengths", std::nullopt, "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", "",
         Outcome::Malformed},
        {"a length that is no number", std::nullopt, "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "",
         Outcome::Malformed},
        {"a body whose end cannot be told", std::nullopt, "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", "",
         Outcome::Malformed},
        {"a chunk size that is no number", std::nullopt, "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         "POST / HTTP/1.1\r\n" + kLogin + "Transfer-Encoding: chunked\r\n\r\n", Outcome::Malformed},
        {"a head too long", std::nullopt,
         "GET / HTTP/1.1\r\nX: " + std::string(ProxyRequestStream::kHeadLimit, 'x') + "\r\n\r\n", "",
         Outcome::Malformed},
    };
    for (const auto& c : cases) {
        for (const bool bytewise : {false, true}) {
            ProxyRequestStream stream(kEngine, c.clientLogin);
            std::string reached;
            auto outcome = Outcome::Going;
            if (bytewise) {
                for (std::size_t i = 0; i < c.sent.size() && outcome == Outcome::Going; ++i) {
                    outcome = stream.take(std::string_view(c.sent).substr(i, 1), reached);
                }
            } else {
                outcome = stream.take(c.sent, reached);
            }
            EXPECT_EQ(outcome, c.outcome) << c.name << (bytewise ? " (bytewise)" : "");
            EXPECT_EQ(reached, c.reached) << c.name << (bytewise ? " (bytewise)" : "");
            EXPECT_EQ(stream.tunnelling(), c.tunnelling) << c.name << (bytewise ? " (bytewise)" : "");
        }
    }
}

} // namespace
} // namespace zelno::test
