#include "engine_config.h"
#include "engine_fixture.h"
#include "hop_server.h"
#include "loopback.h"
#include "mixed_port.h"
#include "proxy_core.h"
#include "singbox/model/route_rule_codec.h"

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using corelib::ProxyCore;

// A client socket bound to the address, on a port of the kernel's choosing: bound before the core starts, its port is
// held, where a port found free and let go could be taken meanwhile by any connection on this machine.
Socket boundClient(const char* clientAddress) {
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in client{};
    client.sin_family = AF_INET;
    inet_pton(AF_INET, clientAddress, &client.sin_addr);
    bind(socket.fd(), reinterpret_cast<const sockaddr*>(&client), sizeof(client));
    return socket;
}

// The body of a GET of 127.0.0.1:targetPort through a SOCKS5 proxy, asked from the bound client socket.
std::optional<std::string> fetchFrom(Socket socket, std::uint16_t proxyPort, std::uint16_t targetPort) {
    sockaddr_in proxy{};
    proxy.sin_family = AF_INET;
    proxy.sin_port = htons(proxyPort);
    proxy.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (localPort(socket) == 0 || connect(socket.fd(), reinterpret_cast<const sockaddr*>(&proxy), sizeof(proxy)) != 0) {
        return std::nullopt;
    }
    const timeval limit{.tv_sec = 10, .tv_usec = 0};
    setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    if (!sendAll(socket, std::string{'\x05', '\x01', '\x00'}) || receive(socket, 2) != std::string{'\x05', '\x00'} ||
        !sendAll(socket, std::string{'\x05', '\x01', '\x00'} + socksLoopbackAddress(targetPort)) ||
        receive(socket, 10).substr(0, 2) != std::string{'\x05', '\x00'} ||
        !sendAll(socket, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")) {
        return std::nullopt;
    }
    return okBody(receiveAll(socket));
}

TEST(MixedPortClientHeaderTest, EachConnectionToTheEngineBeginsWithTheClientsAddressBeforeAnythingTheClientSends) {
    const LoopbackListener inbound;
    auto mixed = corelib::MixedPort::open("127.0.0.1", 0, {.port = inbound.port(), .password = "pw", .door = nullptr},
                                          std::nullopt, true);
    ASSERT_TRUE(mixed) << mixed.error();
    const auto mixedPort = (*mixed)->port();
    const auto request = std::string{'\x05', '\x01', '\x00'} + socksLoopbackAddress(80);
    const auto toTarget = trojanKey("pw") + "\r\n\x01" + socksLoopbackAddress(80) + "\r\n";
    const struct {
        const char* name;
        std::string sent;
        std::optional<std::string> reached;
    } cases[] = {
        {"SOCKS5", std::string{'\x05', '\x01', '\x00'} + request, toTarget},
        {"HTTP", "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n",
         toTarget + "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"},
        // A client's own header is no request: it never reaches the engine.
        {"HTTP with a forged header", "PROXY TCP4 10.0.0.1 127.0.0.1 1 2\r\nGET / HTTP/1.1\r\n\r\n", std::nullopt}};
    for (const auto& c : cases) {
        Socket client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(mixedPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(client.fd(), reinterpret_cast<const sockaddr*>(&from), sizeof(from)), 0);
        ASSERT_EQ(connect(client.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof(to)), 0);
        socklen_t length = sizeof(from);
        getsockname(client.fd(), reinterpret_cast<sockaddr*>(&from), &length);
        ASSERT_TRUE(sendAll(client, c.sent));
        if (!c.reached) {
            EXPECT_THAT(receiveAll(client), ::testing::StartsWith("HTTP/1.1 400 Bad Request\r\n")) << c.name;
            EXPECT_FALSE(inbound.next(100ms).valid()) << c.name;
            continue;
        }
        const auto engineSide = inbound.next(10s);
        ASSERT_TRUE(engineSide.valid()) << c.name;
        const auto header = "PROXY TCP4 127.0.0.2 127.0.0.1 " + std::to_string(ntohs(from.sin_port)) + " " +
                            std::to_string(mixedPort) + "\r\n";
        EXPECT_EQ(receive(engineSide, header.size() + c.reached->size()), header + *c.reached) << c.name;
    }
}

// The core over the real engine and translation, on a profile whose one server is a v2ray on 127.0.0.1 that logs
// where each connection it carried went.
class RouteRuleEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engineInstalled()) {
            GTEST_SKIP() << "v2ray is not installed";
        }
        ASSERT_TRUE(folder.isValid());
        hop.emplace(folder, "hop");
        ASSERT_TRUE(hop->listening());
        std::ofstream(profilePath()) << hop->profile("hop").dump();
    }

    std::string profilePath() const { return folder.filePath(QStringLiteral("profile.json")).toStdString(); }

    qcore::CoreInfoResponse startWith(const config::RouteRule& rules) {
        nlohmann::json record;
        // Never the usual mixed port: the user's own app may hold it, and tests run side by side.
        record["mixed-port"] = mixedPort;
        record["route-rule"] = nlohmann::json(RouteRuleCodec::toProto3Json(rules));
        EXPECT_EQ(core.changeOptions(record.dump()).messagetype(), qcore::EMPTY);
        qcore::StartRequest request;
        request.set_configpath(profilePath());
        request.set_configname("hop");
        return core.start(request);
    }

    QTemporaryDir folder;
    std::optional<HopServer> hop;
    ReservedPort reservedMixedPort;
    std::uint16_t mixedPort = reservedMixedPort.port();
    ProxyCore core{std::make_unique<corelib::V2rayEngine>(corelib::translateEngineConfig), ProxyCore::Timing{}};
};

TEST_F(RouteRuleEngineTest, BypassLanSendsLocalAddressesAndNamesPastTheProxy) {
    // As the predefined rule is added.
    config::RouteRule rules;
    auto* bypassLan = rules.add_rules();
    bypassLan->set_list_order(0);
    bypassLan->set_enabled(true);
    bypassLan->set_name("Bypass LAN");
    bypassLan->set_outbound(config::direct);
    bypassLan->add_rule_set("geosite-private");
    bypassLan->add_rule_set("geoip-private");
    LoopbackHttpServer byAddress("by address");
    LoopbackHttpServer byName("by name");
    LoopbackHttpServer switchedOff("switched off");
    ASSERT_EQ(startWith(rules).messagetype(), qcore::EMPTY);
    EXPECT_EQ(fetchThroughSocks5(mixedPort, byAddress.port()), "by address");
    const auto localhost = "http://localhost:" + std::to_string(byName.port()) + "/";
    EXPECT_EQ(fetchThroughHttpProxy(mixedPort, localhost), "by name");
    ASSERT_EQ(core.stop().messagetype(), qcore::EMPTY);

    bypassLan->set_enabled(false);
    ASSERT_EQ(startWith(rules).messagetype(), qcore::EMPTY);
    EXPECT_EQ(fetchThroughSocks5(mixedPort, switchedOff.port()), "switched off");
    // The server logs in order: once the last request is there, the earlier ones would be too.
    EXPECT_TRUE(hop->sentTo(switchedOff.port()));
    EXPECT_FALSE(hop->sentTo(byAddress.port(), 0ms));
    EXPECT_FALSE(hop->sentTo("localhost", byName.port(), 0ms));
}

TEST_F(RouteRuleEngineTest, ASourceRuleRoutesOnlyTheMatchingClient) {
    Socket portClient = boundClient("127.0.0.1");
    const auto clientPort = localPort(portClient);
    ASSERT_NE(clientPort, 0);
    config::RouteRule rules;
    auto* byAddress = rules.add_rules();
    byAddress->set_list_order(0);
    byAddress->set_enabled(true);
    byAddress->set_outbound(config::direct);
    byAddress->add_source_ip_cidr("127.0.0.2/32");
    auto* byPort = rules.add_rules();
    byPort->set_list_order(1);
    byPort->set_enabled(true);
    byPort->set_outbound(config::direct);
    byPort->add_source_port_range(std::to_string(clientPort));
    LoopbackHttpServer fromAddress("from 127.0.0.2");
    LoopbackHttpServer fromPort("from the port");
    LoopbackHttpServer fromOthers("from another client");
    ASSERT_EQ(startWith(rules).messagetype(), qcore::EMPTY);

    EXPECT_EQ(fetchFrom(boundClient("127.0.0.2"), mixedPort, fromAddress.port()), "from 127.0.0.2");
    EXPECT_EQ(fetchFrom(std::move(portClient), mixedPort, fromPort.port()), "from the port");
    EXPECT_EQ(fetchFrom(boundClient("127.0.0.1"), mixedPort, fromOthers.port()), "from another client");
    // The server logs in order: once the last request is there, the earlier ones would be too.
    EXPECT_TRUE(hop->sentTo(fromOthers.port()));
    EXPECT_FALSE(hop->sentTo(fromAddress.port(), 0ms));
    EXPECT_FALSE(hop->sentTo(fromPort.port(), 0ms));
}

} // namespace
} // namespace zelno::test
