#include "proxy_request_head.h"

#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using corelib::ProxyRequest;
using corelib::readProxyRequest;
using corelib::readServerAnswer;
using corelib::ServerAnswer;
using Outcome = ProxyRequest::Outcome;

constexpr auto kLogin = "cXVvcnZlbDpodW50ZXIy";

struct RequestCase {
    const char* name;
    std::string sent;
    Outcome outcome;
    std::string address = {};
    std::string forwarded = {};
    bool tunnel = false;
};

// What the port makes of a client's head: where it goes and what its server gets, or why it goes nowhere.
TEST(ProxyRequestHeadTest, AHeadIsReadOneWayOrRefused) {
    const std::string example("\x03\x09"
                              "a.example\0\x50",
                              13);
    const RequestCase cases[] = {
        {"a request", "GET http://a.example/x?y HTTP/1.1\r\nHost: a.example\r\nAccept: */*\r\n\r\n", Outcome::Ready,
         example, "GET /x?y HTTP/1.1\r\nHost: a.example\r\nAccept: */*\r\nConnection: close\r\n\r\n"},
        {"no host, a query only", "GET http://a.example:8080?q HTTP/1.0\r\n\r\n", Outcome::Ready,
         std::string("\x03\x09"
                     "a.example\x1f\x90",
                     13),
         "GET /?q HTTP/1.0\r\nHost: a.example:8080\r\nConnection: close\r\n\r\n"},
        {"the proxy's and hop-by-hop headers go",
         "POST http://127.0.0.1/ HTTP/1.1\r\nProxy-Authorization: Basic eA==\r\nProxy-Connection: keep-alive\r\n"
         "Connection: keep-alive, X-Hop\r\nKeep-Alive: 5\r\nTE: trailers\r\nUpgrade: h2c\r\nX-Hop: 1\r\n"
         "Content-Length: 2\r\nHost: 127.0.0.1\r\n\r\nab",
         Outcome::Ready, std::string("\x01\x7f\0\0\x01\0\x50", 7),
         "POST / HTTP/1.1\r\nContent-Length: 2\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"},
        {"a body in chunks", "POST http://[::1]:81/ HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
         Outcome::Ready, std::string("\x04") + std::string(15, '\0') + std::string("\x01\0\x51", 3),
         "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\nHost: [::1]:81\r\nConnection: close\r\n\r\n"},
        {"an empty line before it", "\r\nGET http://a.example/ HTTP/1.1\r\n\r\n", Outcome::Ready, example,
         "GET / HTTP/1.1\r\nHost: a.example\r\nConnection: close\r\n\r\n"},
        {"a tunnel", "CONNECT a.example:443 HTTP/1.1\r\nHost: a.example:443\r\n\r\n", Outcome::Ready,
         std::string("\x03\x09"
                     "a.example\x01\xbb",
                     13),
         "", true},
        {"not whole", "GET http://a.example/ HTTP/1.1\r\nHost: a", Outcome::Incomplete},
        {"a bare LF", "GET http://a.example/ HTTP/1.1\r\nX: 1\nContent-Length: 5\r\n\r\n", Outcome::Refused},
        {"a bare LF before the head is whole", "GET http://a.example/ HTTP/1.1\nHost", Outcome::Refused},
        {"a lone CR", "GET http://a.example/ HTTP/1.1\r\nX: 1\rY: 2\r\n\r\n", Outcome::Refused},
        {"a folded line", "GET http://a.example/ HTTP/1.1\r\nX: 1\r\n\tContent-Length: 5\r\n\r\n", Outcome::Refused},
        {"a blank in a name", "GET http://a.example/ HTTP/1.1\r\nContent-Length : 5\r\n\r\n", Outcome::Refused},
        {"two lengths", "POST http://a.example/ HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n",
         Outcome::Refused},
        {"a length beside a coding",
         "POST http://a.example/ HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 1\r\n\r\n",
         Outcome::Refused},
        {"two codings",
         "POST http://a.example/ HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
         Outcome::Refused},
        {"a body whose end cannot be told", "POST http://a.example/ HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n",
         Outcome::Refused},
        {"a coding in HTTP/1.0", "POST http://a.example/ HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n",
         Outcome::Refused},
        {"a length that is no number", "POST http://a.example/ HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
         Outcome::Refused},
        {"two hosts", "GET http://a.example/ HTTP/1.1\r\nHost: a.example\r\nHost: b.example\r\n\r\n", Outcome::Refused},
        {"a control character", std::string("GET http://a.example/ HTTP/1.1\r\nX: a\0b\r\n\r\n", 42), Outcome::Refused},
        {"a request in origin-form", "GET / HTTP/1.1\r\nHost: a.example\r\n\r\n", Outcome::Refused},
        {"another scheme", "GET https://a.example/ HTTP/1.1\r\n\r\n", Outcome::Refused},
        {"user information", "GET http://me@a.example/ HTTP/1.1\r\n\r\n", Outcome::Refused},
        {"a name that is more than a host", "GET http://a%20b/ HTTP/1.1\r\n\r\n", Outcome::Refused},
        {"a tunnel without a port", "CONNECT a.example HTTP/1.1\r\n\r\n", Outcome::Refused},
        {"a request line of four parts", "PROXY TCP4 10.0.0.1 127.0.0.1 1 2\r\n\r\n", Outcome::Refused},
        {"another version", "GET http://a.example/ HTTP/2.0\r\n\r\n", Outcome::Refused},
        {"a head too long", "GET http://a.example/ HTTP/1.1\r\nX: " + std::string(corelib::kProxyHeadLimit, 'x'),
         Outcome::Refused},
    };
    for (const auto& c : cases) {
        const auto request = readProxyRequest(c.sent, std::nullopt);
        EXPECT_EQ(request.outcome, c.outcome) << c.name;
        if (c.outcome == Outcome::Ready) {
            EXPECT_EQ(request.address, c.address) << c.name;
            EXPECT_EQ(request.forwarded, c.forwarded) << c.name;
            EXPECT_EQ(request.tunnel, c.tunnel) << c.name;
            EXPECT_EQ(request.length, c.sent.find("\r\n\r\n", 2) + 4) << c.name;
        }
    }
}

// Sharing with the LAN: the client's login is checked on each head and never passed on.
TEST(ProxyRequestHeadTest, TheClientsLoginIsCheckedAndKept) {
    const struct {
        const char* name;
        std::string login;
        Outcome outcome;
    } cases[] = {
        {"the login", "proxy-authorization:  basic cXVvcnZlbDpodW50ZXIy \r\n", Outcome::Ready},
        {"no login", "", Outcome::LoginRefused},
        {"a wrong login", "Proxy-Authorization: Basic cXVvcnZlbDpodW50ZXIz\r\n", Outcome::LoginRefused},
        {"another scheme", "Proxy-Authorization: Bearer cXVvcnZlbDpodW50ZXIy\r\n", Outcome::LoginRefused},
    };
    for (const auto& c : cases) {
        const auto request = readProxyRequest("GET http://a.example/ HTTP/1.1\r\n" + c.login + "\r\n", kLogin);
        EXPECT_EQ(request.outcome, c.outcome) << c.name;
        EXPECT_EQ(request.forwarded.find(kLogin), std::string::npos) << c.name;
    }
}

// A server's answer heads as the client of a plain request gets them.
TEST(ProxyRequestHeadTest, AnAnswerSaysTheConnectionEndsAfterIt) {
    using AnswerOutcome = ServerAnswer::Outcome;
    const struct {
        const char* name;
        std::string sent;
        AnswerOutcome outcome;
        std::string forwarded;
        std::size_t length;
    } cases[] = {
        {"a final answer", "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nKeep-Alive: 5\r\nX: 1\r\n\r\nbody",
         AnswerOutcome::Final, "HTTP/1.1 200 OK\r\nX: 1\r\nConnection: close\r\n\r\n", 64},
        {"an interim answer", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", AnswerOutcome::Interim,
         "HTTP/1.1 100 Continue\r\n\r\n", 25},
        {"bare LFs", "HTTP/1.0 404 Not Found\nX: 1\n\n", AnswerOutcome::Final,
         "HTTP/1.0 404 Not Found\r\nX: 1\r\nConnection: close\r\n\r\n", 29},
        {"a status without a reason", "HTTP/1.1 204\r\n\r\n", AnswerOutcome::Final,
         "HTTP/1.1 204\r\nConnection: close\r\n\r\n", 16},
        {"not whole", "HTTP/1.1 200 OK\r\n", AnswerOutcome::Incomplete, "", 0},
        {"no answer", "SSH-2.0-OpenSSH_9\r\n\r\n", AnswerOutcome::Unreadable, "", 0},
        {"a head too long", "HTTP/1.1 200 OK\r\nX: " + std::string(corelib::kServerHeadLimit, 'x'),
         AnswerOutcome::Unreadable, "", 0},
    };
    for (const auto& c : cases) {
        const auto answer = readServerAnswer(c.sent);
        EXPECT_EQ(answer.outcome, c.outcome) << c.name;
        if (c.outcome == AnswerOutcome::Final || c.outcome == AnswerOutcome::Interim) {
            EXPECT_EQ(answer.forwarded, c.forwarded) << c.name;
            EXPECT_EQ(answer.length, c.length) << c.name;
        }
    }
}

} // namespace
} // namespace zelno::test
