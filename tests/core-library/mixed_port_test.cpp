#include "core_server.h"
#include "engine_fixture.h"
#include "loopback.h"

#include <gmock/gmock.h>

namespace zelno::test {
namespace {

using corelib::EngineRequest;
using corelib::V2rayEngine;

// A UDP server on 127.0.0.1 that sends every datagram back.
class UdpEcho {
public:
    UdpEcho()
        : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(socket_.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        getsockname(socket_.fd(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::jthread([this](std::stop_token stop) {
            char datagram[2048];
            while (!stop.stop_requested()) {
                pollfd watched{socket_.fd(), POLLIN, 0};
                if (poll(&watched, 1, 50) <= 0) {
                    continue;
                }
                sockaddr_in from{};
                socklen_t fromLength = sizeof(from);
                const auto n = recvfrom(socket_.fd(), datagram, sizeof(datagram), 0, reinterpret_cast<sockaddr*>(&from),
                                        &fromLength);
                if (n > 0) {
                    sendto(socket_.fd(), datagram, static_cast<std::size_t>(n), 0,
                           reinterpret_cast<const sockaddr*>(&from), fromLength);
                }
            }
        });
    }
    std::uint16_t port() const { return port_; }

private:
    Socket socket_;
    std::uint16_t port_ = 0;
    std::jthread thread_;
};

class MixedPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engineInstalled()) {
            GTEST_SKIP() << "v2ray is not installed";
        }
        port = corelib::CoreServer::freeLoopbackPort();
        const auto run = engine.start(
            EngineRequest{.profile = profileOf({"alpha"}), .options = {{"mixed-port", port}}, .selected = "alpha"});
        ASSERT_TRUE(run) << run.error().message;
        ASSERT_EQ(engine.mixedPort(), port);
    }

    V2rayEngine engine{directTranslation};
    std::uint16_t port = 0;
};

TEST_F(MixedPortTest, SocksAndHttpClientsShareOnePort) {
    LoopbackHttpServer target("mixed");
    EXPECT_EQ(fetchThroughSocks5(port, target.port()), "mixed");
    EXPECT_EQ(fetchThroughSocks4(port, target.port()), "mixed");
    EXPECT_EQ(fetchThroughHttpProxy(port, target.url()), "mixed");
    EXPECT_EQ(target.served(), 3);
}

TEST_F(MixedPortTest, UdpAssociateThroughTheMixedPortCarriesDatagrams) {
    UdpEcho echo;
    sockaddr_in relay{};
    const auto control = socks5Request(port, 0x03, 0, &relay);
    ASSERT_TRUE(control.valid());
    Socket udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    timeval limit{.tv_sec = 5, .tv_usec = 0};
    setsockopt(udp.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    const auto header = std::string(3, '\x00') + socksLoopbackAddress(echo.port());
    const auto datagram = header + "over udp";
    ASSERT_EQ(
        sendto(udp.fd(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&relay), sizeof(relay)),
        static_cast<ssize_t>(datagram.size()));
    char answer[2048];
    const auto got = recv(udp.fd(), answer, sizeof(answer), 0);
    ASSERT_GT(got, 10);
    EXPECT_EQ(std::string(answer + 10, static_cast<std::size_t>(got) - 10), "over udp");
}

TEST_F(MixedPortTest, APortInUseFailsTheStartBeforeTheEngineRunsAndAStopClosesThePort) {
    V2rayEngine second{directTranslation};
    const auto refused = second.start(
        EngineRequest{.profile = profileOf({"alpha"}), .options = {{"mixed-port", port}}, .selected = "alpha"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().type, qcore::START_SERVICE);
    EXPECT_EQ(refused.error().message,
              "mixed port: cannot listen on 127.0.0.1:" + std::to_string(port) + ": Address already in use");
    EXPECT_EQ(childrenOf(getpid()).size(), 1u);

    engine.stop();
    EXPECT_FALSE(connectLoopback(port).valid());
}

} // namespace
} // namespace zelno::test
