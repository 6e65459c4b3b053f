/*
 * Runs the real v2ray program through V2rayEngine and checks what can be seen from outside: its
 * child process, its private folder, its listeners, its log messages and its errors. The fixture
 * passes directTranslation as the step that turns a profile into engine configuration, and
 * collects log and ended events under one mutex. A test builds a request, starts the engine, uses
 * the ports from listeners() and then stops or kills it. Without an installed v2ray the fixture's
 * tests are skipped; the log line test needs no engine.
 */
#include "engine_fixture.h"
#include "loopback.h"
#include "standin_server.h"
#include "test_support.h"

#include <csignal>
#include <gmock/gmock.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using standin::EngineRequest;
using standin::V2rayEngine;
using ::testing::HasSubstr;

// True for a pid that is not a child of this process now. One that never was a child counts as
// gone too, so take the pid from childrenOf() while the engine runs.
bool gone(pid_t pid) {
    return std::ranges::count(childrenOf(getpid()), pid) == 0;
}

class V2rayEngineTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the bodies need no check of their own.
    // Events are connected here, before a test can start the engine, so that no early message is
    // missed.
    void SetUp() override {
        if (!engineInstalled()) {
            GTEST_SKIP() << "v2ray is not installed";
        }
        engine.setEvents({.log =
                              [this](qcore::LogLevel level, const std::string& message) {
                                  // The callbacks lock because events may come in on another
                                  // thread while the test reads the lists.
                                  std::lock_guard lock(mutex);
                                  logs.emplace_back(level, message);
                              },
                          .ended =
                              [this](const std::string& reason) {
                                  std::lock_guard lock(mutex);
                                  ended.push_back(reason);
                              }});
    }

    // Returns a copy taken under the lock, so the caller can compare it without holding the mutex,
    // for example while polling in waitUntil().
    std::vector<std::string> endings() {
        std::lock_guard lock(mutex);
        return ended;
    }

    // The first tag is the selected outbound, so tags must not be empty. A mixed port given by the
    // caller is overwritten.
    static EngineRequest request(const std::vector<std::string>& tags,
                                 nlohmann::json options = nlohmann::json::object()) {
        // Never the usual mixed port: the user's own app may hold it, and tests run side by side.
        options["mixed-port"] = standin::StandinServer::freeLoopbackPort();
        return EngineRequest{.profile = profileOf(tags), .options = std::move(options), .selected = tags.front()};
    }

    V2rayEngine engine{directTranslation};
    std::mutex mutex;
    std::vector<std::pair<qcore::LogLevel, std::string>> logs;
    std::vector<std::string> ended;
};

TEST_F(V2rayEngineTest, CarriesTrafficAsItsChildWithItsSocketsInAPrivateFolderAndLeavesNothingBehind) {
    LoopbackHttpServer target("through the engine");
    const auto run = engine.start(request({"alpha", "grpc-beta"}));
    ASSERT_TRUE(run) << run.error().message;
    // An outbound the engine cannot serve does not fail the start: it is left out and reported
    // here under its tag with the reason.
    EXPECT_EQ(run->refused,
              (std::map<std::string, std::string>{{"grpc-beta", "transport grpc is not supported by the engine"}}));

    const auto children = childrenOf(getpid());
    ASSERT_EQ(children.size(), 1u);
    const auto directory = engine.directory();
    struct stat info {};
    ASSERT_EQ(stat(directory.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: only the owner may enter the
    // folder that holds the API socket.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(directory + "/api.sock"));

    const auto listeners = engine.listeners();
    EXPECT_EQ(fetchThroughHttpProxy(listeners.httpPort, target.url()), "through the engine");
    EXPECT_EQ(fetchThroughSocks5(listeners.socksPort, target.port()), "through the engine");
    // One request came through each of the two listeners, so neither answer came from anywhere but
    // the target.
    EXPECT_EQ(target.served(), 2);
    const auto traffic = engine.traffic();
    ASSERT_TRUE(traffic);
    // The body has 18 characters and was fetched twice, so at least 36 bytes came down. Headers
    // may be counted on top, hence a lower bound and not an exact number.
    EXPECT_GE(traffic->downlinkTotal, 2 * static_cast<std::int64_t>(std::string("through the engine").size()));
    EXPECT_GT(traffic->uplinkTotal, 0);

    engine.stop();
    EXPECT_FALSE(engine.traffic());
    EXPECT_TRUE(gone(children.front()));
    EXPECT_FALSE(std::filesystem::exists(directory));
    EXPECT_FALSE(connectLoopback(listeners.socksPort).valid());
    // An ending that was asked for by stop() is not reported as an event; only an engine that ends
    // by itself is.
    EXPECT_TRUE(endings().empty());
}

TEST_F(V2rayEngineTest, ItsOutputBecomesLogMessagesWithTheirLevels) {
    ASSERT_TRUE(engine.start(request({"alpha"})));
    engine.stop();
    // The lock is taken after stop(), not before: the log callback needs the same mutex, and a
    // last message could otherwise be held up while the engine is stopping.
    std::lock_guard lock(mutex);
    EXPECT_THAT(logs,
                ::testing::Contains(std::pair(qcore::WARNING, std::string("v2ray.com/core: V2Ray 4.34.0 started"))));
}

// A level in brackets is read and removed together with the time. A line with a time but no level
// counts as INFO, and brackets further back, such as [select], stay in the text. A line without a
// time is kept whole.
TEST(EngineLogLineTest, ReadsTheLevelAndDropsTheTime) {
    const struct {
        std::string_view line;
        standin::EngineLogLine expected;
    } cases[] = {
        {"2026/12/15 14:57:05 [Warning] v2ray.com/core: V2Ray 4.34.0 started",
         {qcore::WARNING, "v2ray.com/core: V2Ray 4.34.0 started"}},
        {"2026/12/15 14:57:05 [Error] failed", {qcore::ERROR, "failed"}},
        {"2026/12/15 14:57:05 [Debug] detail", {qcore::DEBUG, "detail"}},
        {"2026/12/15 14:57:05 [Info] note", {qcore::INFO, "note"}},
        {"2026/12/15 14:57:10 tcp:127.0.0.1:38592 accepted tcp:127.0.0.1:2024 [select]",
         {qcore::INFO, "tcp:127.0.0.1:38592 accepted tcp:127.0.0.1:2024 [select]"}},
        {"A unified platform for anti-censorship.", {qcore::INFO, "A unified platform for anti-censorship."}},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(standin::engineLogLine(line), expected) << line;
    }
}

TEST_F(V2rayEngineTest, AStartThatFailsSaysWhyInTheCoresTerms) {
    // Lines of configuration v2ray refuses, and a port it cannot have.
    const auto refusing = [](std::string inboundProtocol) {
        // The protocol is captured by value because the returned function outlives the parameter.
        // The translation is used without a check, so this works only for requests that
        // directTranslation accepts.
        return [inboundProtocol](const nlohmann::ordered_json& profile, const nlohmann::json& options,
                                 const standin::EngineListeners& listeners, std::string_view selected) {
            auto translated = directTranslation(profile, options, listeners, selected);
            translated->config["inbounds"][0]["protocol"] = inboundProtocol;
            return translated;
        };
    };
    // Port 0 in the zeroed address lets the system choose a free port, and getsockname then tells
    // which one. The socket stays open until the end of the test, so the port is still busy when
    // the engine tries to bind it.
    Socket taken(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(taken.fd(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(taken.fd(), 1), 0);
    getsockname(taken.fd(), reinterpret_cast<sockaddr*>(&address), &length);
    const auto busyPort = ntohs(address.sin_port);
    const auto portTaken = [busyPort](const nlohmann::ordered_json& profile, const nlohmann::json& options,
                                      const standin::EngineListeners& listeners, std::string_view selected) {
        auto translated = directTranslation(profile, options, listeners, selected);
        translated->config["inbounds"][0]["port"] = busyPort;
        return translated;
    };
    const auto untranslatable = [](const nlohmann::ordered_json&, const nlohmann::json&,
                                   const standin::EngineListeners&,
                                   std::string_view) -> std::expected<standin::EngineConfig, std::string> {
        return std::unexpected("no outbound can be served");
    };
    // The message type tells the stages apart: a failed translation and a configuration the engine
    // refuses are both ERROR_BUILDING_CONFIG, while a port that is taken is START_SERVICE. The
    // messages are compared as beginnings, since the engine's output may follow.
    const struct {
        V2rayEngine::Translate translate;
        qcore::MessageType type;
        std::string message;
    } cases[] = {
        {refusing("nonesuch"), qcore::ERROR_BUILDING_CONFIG,
         "engine exited with code 23: main: failed to read config files: [stdin:] > v2ray.com/core/infra/conf: failed "
         "to load inbound detour config. > v2ray.com/core/infra/conf: unknown config id: nonesuch"},
        {portTaken, qcore::START_SERVICE, "engine exited with code 255"},
        {untranslatable, qcore::ERROR_BUILDING_CONFIG, "no outbound can be served"},
    };
    for (const auto& [translate, type, message] : cases) {
        V2rayEngine failing(translate);
        const auto run = failing.start(request({"alpha"}));
        ASSERT_FALSE(run);
        EXPECT_EQ(run.error().type, type) << message;
        EXPECT_THAT(run.error().message, ::testing::StartsWith(message));
        // A failed start must not leave a process behind, whether the engine ran for a moment or
        // was never reached.
        EXPECT_TRUE(childrenOf(getpid()).empty());
    }
}

TEST_F(V2rayEngineTest, AnEngineThatDiesIsReportedOnceAndNotStartedAgain) {
    ASSERT_TRUE(engine.start(request({"alpha"})));
    const auto children = childrenOf(getpid());
    ASSERT_EQ(children.size(), 1u);
    kill(children.front(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !endings().empty(); }, 10s));
    EXPECT_EQ(endings(), (std::vector<std::string>{"engine was ended by signal 9"}));
    // Gives a second report or an unwanted restart time to show up before the two checks below.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(childrenOf(getpid()).empty());
    EXPECT_EQ(endings().size(), 1u);
    // A new start works after it.
    ASSERT_TRUE(engine.start(request({"alpha"})));
    EXPECT_EQ(childrenOf(getpid()).size(), 1u);
}

TEST_F(V2rayEngineTest, AProbeTimesOneRequestThroughEachOutbound) {
    LoopbackHttpServer target("probe");
    ASSERT_TRUE(engine.start(request({"alpha", "dead-beta"}, {{"connection-test-url", target.url()}})));
    // Type, host and port are the same for every tag, so the different results can only come from
    // the tag: the probe finds the outbound by it.
    const auto through = [&](const std::string& tag) {
        return engine.probe(standin::OutboundEntry{.tag = tag, .type = "vmess", .host = "127.0.0.1", .port = 9}, 3s);
    };
    const auto alive = through("alpha");
    ASSERT_TRUE(alive);
    EXPECT_GT(alive->count(), 0);
    // One probe makes exactly one request to the test URL given in the options.
    EXPECT_EQ(target.served(), 1);
    EXPECT_FALSE(through("dead-beta"));
    EXPECT_FALSE(through("unknown"));
}

TEST_F(V2rayEngineTest, SelectingMovesTheNextRequestToThatOutbound) {
    LoopbackHttpServer target("selected");
    ASSERT_TRUE(engine.start(request({"dead-alpha", "beta"})));
    // request() selects the first tag, dead-alpha, so this fetch has to fail. The next one uses
    // the same engine without a new start, which shows that select() alone moves the traffic.
    EXPECT_FALSE(fetchThroughHttpProxy(engine.listeners().httpPort, target.url()));
    EXPECT_EQ(engine.select("beta"), std::nullopt);
    EXPECT_EQ(fetchThroughHttpProxy(engine.listeners().httpPort, target.url()), "selected");
    // select() answers nothing on success and the reason as text on failure.
    EXPECT_EQ(engine.select("gamma"), "engine does not serve \"gamma\"");
}

} // namespace
} // namespace zelno::test
