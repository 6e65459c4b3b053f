#include "engine_config.h"
#include "engine_fixture.h"
#include "hop_server.h"
#include "loopback.h"
#include "proxy_core.h"

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using corelib::ProxyCore;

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
        record["connection-test-url"] = probed.url();
        record["chain-status"] = level;
        record[member] = {{"mode", "profile"}, {"profile", {{"id", id}}}};
        EXPECT_EQ(core.changeOptions(record.dump()).messagetype(), qcore::EMPTY);
        qcore::StartRequest request;
        request.set_configpath(configPath("main-profile"));
        request.set_configname("main");
        return core.start(request);
    }

    // The delay of an outbound as a delay test of it finds it.
    std::int32_t testedDelay(const std::string& tag) {
        EXPECT_EQ(core.urlTest(tag).code(), qcommon::OK);
        const auto groups = nextGroups(*core.watchGroups(false));
        if (!groups || groups->items().empty()) {
            return 0;
        }
        for (const auto& item : groups->items(0).items()) {
            if (item.tag() == tag) {
                return item.urltestdelay();
            }
        }
        return 0;
    }

    QTemporaryDir folder;
    LoopbackHttpServer probed{"probed"};
    std::optional<HopServer> main;
    std::optional<HopServer> chained;
    ReservedPort reservedMixedPort;
    std::uint16_t mixedPort = reservedMixedPort.port();
    ProxyCore core{std::make_unique<corelib::V2rayEngine>(corelib::translateEngineConfig), ProxyCore::Timing{}};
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

// The delay, and with it the connected state the app shows, is that of the way the user's traffic takes: with the
// chain's server down it is a time-out, never the delay of the main server alone.
TEST_F(ProfileChainTest, TheDelayTestTakesTheChainTheTrafficTakes) {
    for (const auto* level : {"unblocker", "extra_security"}) {
        std::optional<HopServer> hop;
        hop.emplace(folder, std::string("hop-") + level);
        ASSERT_TRUE(hop->listening()) << level;
        write("hop-profile", hop->profile("hop-out"));
        const bool unblocker = std::string_view(level) == "unblocker";
        const auto response = startChained(level, unblocker ? "unblocker" : "extra-security", "hop-profile");
        ASSERT_EQ(response.messagetype(), qcore::EMPTY) << level << ": " << response.message();
        const auto up = testedDelay("main-out");
        EXPECT_GT(up, 0) << level;
        EXPECT_LT(up, ProxyCore::kFailedDelay) << level;
        hop.reset();
        EXPECT_EQ(testedDelay("main-out"), ProxyCore::kFailedDelay) << level;
        ASSERT_EQ(core.stop().messagetype(), qcore::EMPTY);
    }
}

// A probe through a chain whose server is down ends once the engine gives up on that server, as one through a main
// server that is down does: long before its time-out, which would hold the probe's place in a delay test that long.
TEST_F(ProfileChainTest, AProbeThroughAServerThatIsDownEndsBeforeItsTimeOut) {
    const ReservedPort nothingListens;
    const auto down = [&nothingListens](nlohmann::ordered_json profile) {
        profile["outbounds"][0]["server_port"] = nothingListens.port();
        return profile;
    };
    const nlohmann::json chainOptions{{"chain-status", "extra_security"},
                                      {"extra-security", {{"mode", "profile"}, {"profile", {{"id", "hop-profile"}}}}}};
    const struct {
        const char* name;
        nlohmann::ordered_json profile;
        nlohmann::json options;
        nlohmann::ordered_json chainProfile;
    } cases[] = {
        {"main server down", down(main->profile("main-out")), nlohmann::json::object(), nullptr},
        {"chain server down", main->profile("main-out"), chainOptions, down(chained->profile("hop-out"))},
    };
    constexpr auto kTimeOut = 60s;
    for (const auto& c : cases) {
        auto options = c.options;
        options["mixed-port"] = mixedPort;
        options["connection-test-url"] = probed.url();
        corelib::V2rayEngine engine(corelib::translateEngineConfig);
        ASSERT_TRUE(engine.start(
            {.profile = c.profile, .options = options, .selected = "main-out", .chainProfile = c.chainProfile}))
            << c.name;
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(engine.probe({.tag = "main-out", .type = "shadowsocks", .host = "127.0.0.1", .port = 1}, kTimeOut),
                  std::nullopt)
            << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - began, kTimeOut) << c.name;
        engine.stop();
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
