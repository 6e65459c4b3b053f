/*
 * Runs a proxy core against a real engine process and checks what a user would notice: which
 * outbound is listed, tested, chosen and carrying traffic. The shared fixture writes a profile,
 * reserves a mixed port and hands both to the core; a test then starts the core and reads its
 * answers beside its log, group and status queues. Loopback servers act as the destination and
 * count what reached them. Engine processes are found as children of the test process, so a test
 * that counts them needs the engines of its own cores to be the sole children. The last test takes
 * the same start request through the gRPC server instead.
 */
#include "core_server.h"
#include "core_server_fixture.h"
#include "engine_fixture.h"
#include "loopback.h"
#include "proxy_core.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <csignal>
#include <deque>
#include <filesystem>
#include <gmock/gmock.h>
#include <regex>
#include <system_error>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using corelib::ProxyCore;
using corelib::V2rayEngine;

// Turns the queue's variant into an optional: a value comes back as itself, and another outcome,
// such as the timeout, becomes nullopt. The wait bounds how long a test can block on a value that
// doesn't come.
template <typename T>
std::optional<T> next(corelib::StreamQueue<T>& queue, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    auto item = queue.pop(wait);
    if (auto* value = std::get_if<T>(&item)) {
        return *value;
    }
    return std::nullopt;
}

// The core over the real engine, with the test translation: the outbound "grpc-beta" is refused.
class CoreOverEngineTest : public ::testing::Test {
protected:
    // The skip returns from here, and the test body is then not run. The log queue is opened
    // before a test can start the core, so what the core logs during its start can still be read
    // afterwards.
    void SetUp() override {
        if (!engineInstalled()) {
            GTEST_SKIP() << "v2ray is not installed";
        }
        ASSERT_TRUE(folder.isValid());
        logs = core.watchLogs();
        config = folder.filePath(QStringLiteral("config.json")).toStdString();
        std::ofstream(config) << profileOf({"grpc-beta", "alpha", "dead-gamma"}).dump();
        options(nlohmann::json::object());
    }

    // Never the usual mixed port: the user's own app may hold it, and tests run side by side.
    void options(nlohmann::json record, ProxyCore* to = nullptr) {
        // A new port is reserved on each call, so a test that changes options again gets another
        // mixedPort and has to connect to that one from then on. The deque grows without moving
        // the reservations it already holds.
        mixedPort = reserved.emplace_back().port();
        record["mixed-port"] = mixedPort;
        ASSERT_EQ((to != nullptr ? *to : core).changeOptions(record.dump()).messagetype(), qcore::EMPTY);
    }

    // Starts the fixture's own core when no other is given. The profile path is read from
    // `config`, so a test that wants other outbounds rewrites that file before calling this.
    qcore::CoreInfoResponse start(ProxyCore* to = nullptr) {
        qcore::StartRequest request;
        request.set_configpath(config);
        request.set_configname("loopback");
        return (to != nullptr ? *to : core).start(request);
    }

    // Opens a fresh watch and takes its first listing, then reads the first group alone. It needs
    // a core that already lists a group, so call it after a successful start.
    std::map<std::string, std::int32_t> delays() {
        std::map<std::string, std::int32_t> delays;
        const auto groups = nextGroups(*core.watchGroups(false));
        for (const auto& item : groups->items(0).items()) {
            delays[item.tag()] = item.urltestdelay();
        }
        return delays;
    }

    // Popping removes a message from the queue, so what is drained goes into `all` first and the
    // filter runs over that. A later call for another level therefore still finds messages an
    // earlier call took out. The stamp is checked on messages of other levels too. The pattern
    // ends in [\s\S]* because a plain dot would stop at a line break within a message.
    std::vector<std::string> messages(qcore::LogLevel level) {
        std::vector<std::string> found;
        while (const auto message = next(*logs, std::chrono::milliseconds(0))) {
            all.push_back(*message);
        }
        // Each message begins with the core's local time stamp, two words the log page leaves out.
        static const std::regex stamped(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d ([\s\S]*))");
        for (const auto& message : all) {
            std::smatch parts;
            EXPECT_TRUE(std::regex_match(message.message(), parts, stamped)) << message.message();
            if (message.level() == level) {
                found.push_back(parts[1]);
            }
        }
        return found;
    }

    // Kills the one process this test started, once it is known to run the engine.
    static void killEngine() {
        // The checks come before the signal: exactly one child, and its /proc exe link must lead
        // to the engine's program. A test with two running engines can't use this, since the count
        // would be 2.
        const auto children = childrenOf(getpid());
        ASSERT_EQ(children.size(), 1u);
        // With an error code read_symlink doesn't throw but returns an empty path, so a process
        // that is already gone fails the comparison below and the reason is printed. The link
        // holds a resolved path, hence canonical() on the expected side.
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/" + std::to_string(children.front()) + "/exe", error);
        ASSERT_EQ(program, std::filesystem::canonical(std::string(V2rayEngine::kProgram))) << error.message();
        ASSERT_EQ(kill(children.front(), SIGKILL), 0);
    }

    QTemporaryDir folder;
    std::string config;
    // The mixed ports of the test's cores, each theirs until the test ends.
    std::deque<ReservedPort> reserved;
    std::uint16_t mixedPort = 0;
    // Members are destroyed in reverse order, so this core goes away before the reserved ports and
    // the folder with its profile.
    ProxyCore core{std::make_unique<V2rayEngine>(directTranslation), ProxyCore::Timing{}};
    std::shared_ptr<corelib::StreamQueue<qcore::LogMessage>> logs;
    std::vector<qcore::LogMessage> all;
};

TEST_F(CoreOverEngineTest, AnOutboundTheEngineCannotCarryStaysListedWithAFailedDelayAndItsReason) {
    ASSERT_EQ(start().messagetype(), qcore::EMPTY);
    EXPECT_THAT(
        messages(qcore::WARNING),
        ::testing::Contains("outbound \"grpc-beta\" is left out: transport grpc is not supported by the engine"));
    // at() throws for an unknown tag, so this also proves that the refused outbound is still
    // listed.
    EXPECT_EQ(delays().at("grpc-beta"), ProxyCore::kFailedDelay);

    const auto refused = core.selectOutbound("select", "grpc-beta");
    EXPECT_EQ(refused.code(), qcommon::FAILED);
    EXPECT_EQ(refused.message(), "transport grpc is not supported by the engine");
    const auto tested = core.urlTest("grpc-beta");
    EXPECT_EQ(tested.code(), qcommon::FAILED);
    EXPECT_EQ(tested.message(), "transport grpc is not supported by the engine");
    // An outbound that merely leads nowhere can still be chosen; what bars "grpc-beta" is the
    // translation's refusal, not a failed connection.
    EXPECT_EQ(core.selectOutbound("select", "dead-gamma").code(), qcommon::OK);
    EXPECT_EQ(core.systemInfo()->currentoutbound(), "dead-gamma");
}

TEST_F(CoreOverEngineTest, ADelayTestGoesThroughTheEngine) {
    LoopbackHttpServer target("ok");
    options({{"connection-test-url", target.url()}});
    ASSERT_EQ(start().messagetype(), qcore::EMPTY);
    ASSERT_EQ(core.urlTest("select").code(), qcommon::OK);
    const auto measured = delays();
    EXPECT_GT(measured.at("alpha"), 0);
    EXPECT_LT(measured.at("alpha"), ProxyCore::kFailedDelay);
    EXPECT_EQ(measured.at("dead-gamma"), ProxyCore::kFailedDelay);
    EXPECT_EQ(measured.at("grpc-beta"), ProxyCore::kFailedDelay);
    // Of the three outbounds tested, "alpha" alone reaches the target. "dead-gamma" drops its
    // connection and "grpc-beta" was left out of the engine, so one request is the exact count.
    EXPECT_EQ(target.served(), 1);
}

TEST_F(CoreOverEngineTest, ACoreThatTestsItsSelectionDoesSoRightAfterStartAndThenEachInterval) {
    LoopbackHttpServer target("ok");
    ProxyCore testing{std::make_unique<V2rayEngine>(directTranslation), ProxyCore::Timing{},
                      ProxyCore::SelectedTest::AfterStart};
    options({{"connection-test-url", target.url()}, {"url-test-interval", 1}}, &testing);
    // Watched before the start so that the listings can be followed from the first test on. A
    // listing without groups can therefore come first, which the loop below skips.
    auto groups = testing.watchGroups(false);
    ASSERT_EQ(start(&testing).messagetype(), qcore::EMPTY);

    // The selected outbound's results as they come, each with its own test time.
    std::vector<std::string> testTimes;
    std::map<std::string, std::int32_t> last;
    std::string selected;
    // Runs until the selected outbound has shown two different test times. A listing sent again
    // with the same time doesn't count, nor does one whose time is unset, since an empty timestamp
    // serializes to an empty string. If no further listing comes, the assertion ends the loop.
    while (testTimes.size() < 2) {
        const auto list = nextGroups(*groups);
        ASSERT_TRUE(list) << "no second test of the selected outbound";
        if (list->items_size() == 0) {
            continue;
        }
        selected = list->items(0).selected();
        for (const auto& item : list->items(0).items()) {
            last[item.tag()] = item.urltestdelay();
            const auto time = item.urltesttime().SerializeAsString();
            if (item.isselected() && item.urltestdelay() > 0 && !time.empty() &&
                (testTimes.empty() || testTimes.back() != time)) {
                testTimes.push_back(time);
            }
        }
    }
    EXPECT_EQ(selected, "alpha");
    EXPECT_GT(last.at("alpha"), 0);
    EXPECT_LT(last.at("alpha"), ProxyCore::kFailedDelay);
    // Only the selected outbound is tested by the core itself.
    EXPECT_EQ(last.at("dead-gamma"), 0);
    // A lower bound, because another interval may pass between the second result and this check.
    EXPECT_GE(target.served(), 2);
}

struct RestartCase {
    const char* name;
    // The profile the restart is given: the started one's file, rewritten with these outbounds unless empty, or
    // another file with them.
    std::vector<std::string> outbounds;
    bool sameFile;
    // What carries the user's traffic after the restart; "dead-" outbounds drop it.
    std::string carrying;
};

class CoreRestartTest : public CoreOverEngineTest, public ::testing::WithParamInterface<RestartCase> {};

// The app restarts the core on its own to apply changed options or an updated profile: the user's choice goes on
// carrying the traffic as long as the profile still has it, instead of the profile's first outbound.
TEST_P(CoreRestartTest, KeepsTheChosenOutboundOfTheSameProfile) {
    // "dead-first" leads the profile, so choosing "alpha" differs from the default and a lost
    // choice would show as traffic that gets nowhere. The fetch before the restart accounts for
    // the first served request.
    LoopbackHttpServer target("carried");
    std::ofstream(config) << profileOf({"dead-first", "alpha"}).dump();
    ASSERT_EQ(start().messagetype(), qcore::EMPTY);
    ASSERT_EQ(core.selectOutbound("select", "alpha").code(), qcommon::OK);
    ASSERT_EQ(fetchThroughSocks5(mixedPort, target.port()), "carried");

    auto restarted = config;
    if (!GetParam().sameFile) {
        restarted = folder.filePath(QStringLiteral("other.json")).toStdString();
    }
    // With no outbounds given the started file stays as it was, which is the case of changed
    // options alone.
    if (!GetParam().outbounds.empty()) {
        std::ofstream(restarted) << profileOf(GetParam().outbounds).dump();
    }
    // This also moves the mixed port, so the fetch after the restart uses the new one. The target
    // doubles as the delay test address, so a test sent through "alpha" would raise the served
    // count.
    options({{"connection-test-url", target.url()}});
    qcore::StartRequest request;
    request.set_configpath(restarted);
    request.set_configname("loopback");
    request.set_delaystart(true);
    const auto restartAnswer = core.restart(request);
    ASSERT_EQ(restartAnswer.messagetype(), qcore::EMPTY) << restartAnswer.message();

    const auto groups = nextGroups(*core.watchGroups(false));
    ASSERT_TRUE(groups && groups->items_size() > 0);
    EXPECT_EQ(groups->items(0).selected(), GetParam().carrying);
    EXPECT_EQ(core.systemInfo()->currentoutbound(), GetParam().carrying);
    const bool carried = !GetParam().carrying.starts_with("dead");
    EXPECT_EQ(fetchThroughSocks5(mixedPort, target.port()),
              carried ? std::optional<std::string>("carried") : std::nullopt);
    // One request from before the restart, plus one more if the outbound now selected carries
    // traffic: 2 for "alpha", still 1 for "dead-first".
    EXPECT_EQ(target.served(), carried ? 2 : 1);
}

// The config name is the same in all four cases, so the last one shows that the file's path
// decides whether the choice is kept: "alpha" is present there too, yet the first outbound is
// selected.
INSTANTIATE_TEST_SUITE_P(
    Profiles, CoreRestartTest,
    ::testing::Values(RestartCase{"OptionsChanged", {}, true, "alpha"},
                      RestartCase{"UpdatedStillHoldingIt", {"dead-new", "dead-first", "alpha"}, true, "alpha"},
                      RestartCase{"UpdatedWithoutIt", {"dead-first", "beta"}, true, "dead-first"},
                      RestartCase{"AnotherProfileOfTheSameNames", {"dead-first", "alpha"}, false, "dead-first"}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing of the run outlives its engine: a mixed port left listening would take connections that lead nowhere.
TEST_F(CoreOverEngineTest, AnEngineThatDiesStopsTheCoreOnceWithTheReasonAndItsPortClosedAndAStartWorksAgain) {
    ASSERT_EQ(start().messagetype(), qcore::EMPTY);
    auto status = core.watchStatus();
    ASSERT_EQ(next(*status)->corestate(), qcore::STARTED);
    ASSERT_TRUE(connectLoopback(mixedPort).valid());
    killEngine();

    const auto stopped = next(*status);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->corestate(), qcore::STOPPED);
    EXPECT_EQ(stopped->messagetype(), qcore::START_SERVICE);
    EXPECT_EQ(stopped->message(), "engine was ended by signal 9");
    // The port must already be closed when the STOPPED state is read; there is no further wait
    // here.
    EXPECT_FALSE(connectLoopback(mixedPort).valid());
    EXPECT_THAT(messages(qcore::ERROR), ::testing::Contains("engine was ended by signal 9"));

    EXPECT_EQ(start().messagetype(), qcore::EMPTY);
    // The one stop was followed by the new start's own states only.
    EXPECT_EQ(next(*status)->corestate(), qcore::STARTING);
    EXPECT_EQ(next(*status)->corestate(), qcore::STARTED);
    // One child means that the new engine runs and that nothing is left of the killed one. After
    // the stop there must be none.
    EXPECT_EQ(childrenOf(getpid()).size(), 1u);
    EXPECT_EQ(core.stop().messagetype(), qcore::EMPTY);
    EXPECT_TRUE(childrenOf(getpid()).empty());
}

// The refusal travels in the response, so the call itself is expected to succeed and the failure
// shows in the state, type and message. The child count then proves that no engine process is
// left.
TEST(CoreVpnModeTest, AStartOverGrpcInVpnModeIsRefusedAsADeniedPermissionAndRunsNoEngine) {
    auto server = corelib::CoreServer::start("127.0.0.1:0", corelib::EngineKind::V2ray);
    ASSERT_TRUE(server) << server.error();
    const auto stub =
        qcore::Core::NewStub(grpc::CreateChannel((*server)->address(), grpc::InsecureChannelCredentials()));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto config = folder.filePath(QStringLiteral("config.json")).toStdString();
    std::ofstream(config) << profileOf({"alpha"}).dump();

    qcore::ChangeQuorvelSettingsRequest options;
    options.set_quorvelsettingsjson(nlohmann::json{{"enable-tun", true}, {"mixed-port", ReservedPort().port()}}.dump());
    qcore::CoreInfoResponse changed;
    ASSERT_TRUE(stub->ChangeQuorvelSettings(deadlineContext().get(), options, &changed).ok());
    ASSERT_EQ(changed.messagetype(), qcore::EMPTY);
    qcore::StartRequest request;
    request.set_configpath(config);
    request.set_configname("loopback");
    qcore::CoreInfoResponse started;
    ASSERT_TRUE(stub->Start(deadlineContext().get(), request, &started).ok());

    EXPECT_EQ(started.corestate(), qcore::STOPPED);
    EXPECT_EQ(started.messagetype(), qcore::START_SERVICE);
    EXPECT_EQ(started.message(), V2rayEngine::kTunRefusal);
    EXPECT_TRUE(childrenOf(getpid()).empty());
}

} // namespace
} // namespace zelno::test
