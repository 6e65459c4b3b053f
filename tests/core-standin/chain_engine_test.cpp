#include "engine_config.h"
#include "engine_fixture.h"
#include "loopback.h"
#include "proxy_core.h"
#include "standin_server.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using standin::ProxyCore;

constexpr auto kHopPassword = "loopback-chain-password";

// A v2ray server on 127.0.0.1 taking shadowsocks and handing what it carries on, with an access log that names
// where each connection went.
class HopServer {
public:
    HopServer(const QTemporaryDir& folder, const std::string& name)
        : port_(standin::StandinServer::freeLoopbackPort())
        , accessLog_(folder.filePath(QString::fromStdString(name + "-access.log")).toStdString()) {
        nlohmann::json config;
        config["log"] = {{"access", accessLog_}, {"loglevel", "warning"}};
        config["inbounds"] = {{{"listen", "127.0.0.1"},
                               {"port", port_},
                               {"protocol", "shadowsocks"},
                               {"settings", {{"method", "aes-128-gcm"}, {"password", kHopPassword}}}}};
        config["outbounds"] = {{{"protocol", "freedom"}}};
        const auto configFile = folder.filePath(QString::fromStdString(name + "-server.json"));
        std::ofstream(configFile.toStdString()) << config.dump();
        process_.start(QString::fromStdString(std::string(standin::V2rayEngine::kProgram)),
                       {QStringLiteral("-config"), configFile});
        // A generous limit that only catches an engine that never listens.
        for (auto waited = 0ms; waited < 20s && !connectLoopback(port_).valid(); waited += 50ms) {
            std::this_thread::sleep_for(50ms);
        }
    }

    HopServer(const HopServer&) = delete;
    HopServer& operator=(const HopServer&) = delete;
    ~HopServer() {
        process_.terminate();
        process_.waitForFinished(5000);
    }

    std::uint16_t port() const { return port_; }
    bool listening() const { return connectLoopback(port_).valid(); }

    // Whether its access log names a connection to 127.0.0.1:port, waiting for the log to be written.
    bool sentTo(std::uint16_t port, std::chrono::milliseconds wait = 10s) const {
        const auto named = "accepted tcp:127.0.0.1:" + std::to_string(port);
        for (auto waited = 0ms;; waited += 50ms) {
            std::ifstream file(accessLog_);
            const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            if (text.find(named + "\n") != std::string::npos || text.find(named + " ") != std::string::npos) {
                return true;
            }
            if (waited >= wait) {
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
    }

    // A profile of one outbound to this server, as Parse stores it.
    nlohmann::ordered_json profile(const std::string& tag) const {
        nlohmann::ordered_json profile;
        profile["outbounds"] = {{{"type", "shadowsocks"},
                                 {"tag", tag},
                                 {"server", "127.0.0.1"},
                                 {"server_port", port_},
                                 {"method", "aes-128-gcm"},
                                 {"password", kHopPassword}}};
        return profile;
    }

private:
    std::uint16_t port_;
    std::string accessLog_;
    QProcess process_;
};

class ProfileChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engineInstalled()) {
            GTEST_SKIP() << "v2ray is not installed";
        }
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("configs")));
        main.emplace(folder, "main");
        chained.emplace(folder, "chained");
        ASSERT_TRUE(main->listening() && chained->listening());
        write("main-profile", main->profile("main-out"));
        write("chained-profile", chained->profile("chained-out"));
    }

    void write(const std::string& id, const nlohmann::ordered_json& profile) const {
        std::ofstream(configPath(id)) << profile.dump();
    }

    std::string configPath(const std::string& id) const {
        return folder.filePath(QString::fromStdString("configs/" + id + ".json")).toStdString();
    }

    // Starts the core on the main profile with this chain level going through the profile `id`.
    qcore::CoreInfoResponse startChained(const std::string& level, const std::string& member, const std::string& id) {
        nlohmann::json record;
        // Never the usual mixed port: the user's own app may hold it, and tests run side by side.
        record["mixed-port"] = mixedPort;
        record["chain-status"] = level;
        record[member] = {{"mode", "profile"}, {"profile", {{"id", id}}}};
        EXPECT_EQ(core.changeOptions(record.dump()).messagetype(), qcore::EMPTY);
        qcore::StartRequest request;
        request.set_configpath(configPath("main-profile"));
        request.set_configname("main");
        return core.start(request);
    }

    QTemporaryDir folder;
    std::optional<HopServer> main;
    std::optional<HopServer> chained;
    std::uint16_t mixedPort = standin::StandinServer::freeLoopbackPort();
    ProxyCore core{std::make_unique<standin::V2rayEngine>(standin::translateEngineConfig), ProxyCore::Timing{}};
};

TEST_F(ProfileChainTest, TheUserTrafficTakesBothServersInTheLevelsOrder) {
    for (const auto* level : {"unblocker", "extra_security"}) {
        // A destination of each level's own, so the access logs tell the levels apart.
        LoopbackHttpServer target("through the chain");
        const bool unblocker = std::string_view(level) == "unblocker";
        const auto response = startChained(level, unblocker ? "unblocker" : "extra-security", "chained-profile");
        ASSERT_EQ(response.messagetype(), qcore::EMPTY) << level << ": " << response.message();
        EXPECT_EQ(fetchThroughSocks5(mixedPort, target.port()), "through the chain") << level;
        // The unblocker carries the main profile's connection; the extra-security server is reached through the main
        // one and is the address the destination sees.
        const auto& first = unblocker ? *chained : *main;
        const auto& second = unblocker ? *main : *chained;
        EXPECT_TRUE(first.sentTo(second.port())) << level;
        EXPECT_TRUE(second.sentTo(target.port())) << level;
        EXPECT_FALSE(first.sentTo(target.port(), 0ms)) << level;
        ASSERT_EQ(core.stop().messagetype(), qcore::EMPTY);
    }
}

TEST_F(ProfileChainTest, AChainProfileThatCannotBeReadFailsTheStart) {
    const struct {
        const char* id;
        qcore::MessageType type;
        std::string message;
    } cases[] = {
        {"", qcore::ERROR_READING_CONFIG, "the unblocker chain's profile is not set"},
        {"../main-profile", qcore::ERROR_READING_CONFIG, "the unblocker chain's profile has an invalid identifier"},
        {"deleted-profile", qcore::ERROR_READING_CONFIG,
         "the unblocker chain's profile is missing: cannot read \"" + configPath("deleted-profile") +
             "\": No such file or directory"},
    };
    for (const auto& c : cases) {
        const auto response = startChained("unblocker", "unblocker", c.id);
        EXPECT_EQ(response.messagetype(), c.type) << c.id;
        EXPECT_EQ(response.message(), c.message) << c.id;
        EXPECT_EQ(response.corestate(), qcore::STOPPED) << c.id;
    }
}

} // namespace
} // namespace zelno::test
