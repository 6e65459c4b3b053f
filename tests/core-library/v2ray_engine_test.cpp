#include "engine_fixture.h"
#include "loopback.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using corelib::EngineRequest;
using corelib::V2rayEngine;
using ::testing::HasSubstr;

bool gone(pid_t pid) {
    return std::ranges::count(childrenOf(getpid()), pid) == 0;
}

// Every outbound goes to the loopback port given for its tag, whatever address a connection asks for: which server a
// connection reached shows which outbound carried it.
V2rayEngine::Translate redirectedTo(std::map<std::string, std::uint16_t> ports) {
    return [ports](const nlohmann::ordered_json& profile, const nlohmann::json& options,
                   const corelib::EngineListeners& listeners, std::string_view selected,
                   const nlohmann::ordered_json& chainProfile) {
        auto translated = directTranslation(profile, options, listeners, selected, chainProfile);
        for (auto& outbound : translated->config["outbounds"]) {
            const auto tag = outbound["tag"].get<std::string>();
            const auto port = ports.at(tag == corelib::kEngineSelectTag ? translated->selected : tag);
            outbound["settings"] = {{"redirect", "127.0.0.1:" + std::to_string(port)}};
        }
        return translated;
    };
}

class V2rayEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engineInstalled()) {
            GTEST_SKIP() << "v2ray is not installed";
        }
        engine.setEvents({.log =
                              [this](qcore::LogLevel level, const std::string& message) {
                                  std::lock_guard lock(mutex);
                                  logs.emplace_back(level, message);
                              },
                          .ended =
                              [this](const std::string& reason) {
                                  std::lock_guard lock(mutex);
                                  ended.push_back(reason);
                              }});
    }

    std::vector<std::string> endings() {
        std::lock_guard lock(mutex);
        return ended;
    }

    static EngineRequest request(const std::vector<std::string>& tags,
                                 nlohmann::json options = nlohmann::json::object()) {
        // One the system chooses: the usual one may be the user's own app's, and tests run side by side.
        options["mixed-port"] = 0;
        return EngineRequest{.profile = profileOf(tags), .options = std::move(options), .selected = tags.front()};
    }

    std::mutex mutex;
    std::vector<std::pair<qcore::LogLevel, std::string>> logs;
    std::vector<std::string> ended;
    // Last, so that it goes first: its events write to the members above until it is gone.
    V2rayEngine engine{directTranslation};
};

TEST_F(V2rayEngineTest, CarriesTrafficAsItsChildWithItsSocketsInAPrivateFolderAndLeavesNothingBehind) {
    LoopbackHttpServer target("through the engine");
    const auto run = engine.start(request({"alpha", "grpc-beta"}));
    ASSERT_TRUE(run) << run.error().message;
    EXPECT_EQ(run->refused,
              (std::map<std::string, std::string>{{"grpc-beta", "transport grpc is not supported by the engine"}}));

    const auto children = childrenOf(getpid());
    ASSERT_EQ(children.size(), 1u);
    const auto directory = engine.directory();
    struct stat info {};
    ASSERT_EQ(stat(directory.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(directory + "/api.sock"));

    const auto listeners = engine.listeners();
    EXPECT_EQ(fetchThroughHttpProxy(engine.mixedPort(), target.url()), "through the engine");
    EXPECT_EQ(fetchThroughSocks5(engine.mixedPort(), target.port()), "through the engine");
    EXPECT_EQ(target.served(), 2);
    const auto traffic = engine.traffic();
    ASSERT_TRUE(traffic);
    EXPECT_GE(traffic->downlinkTotal, 2 * static_cast<std::int64_t>(std::string("through the engine").size()));
    EXPECT_GT(traffic->uplinkTotal, 0);

    engine.stop();
    EXPECT_FALSE(engine.traffic());
    EXPECT_TRUE(gone(children.front()));
    EXPECT_FALSE(std::filesystem::exists(directory));
    EXPECT_FALSE(connectLoopback(listeners.inboundPort).valid());
    EXPECT_TRUE(endings().empty());
}

TEST_F(V2rayEngineTest, ItsOutputBecomesLogMessagesWithTheirLevels) {
    ASSERT_TRUE(engine.start(request({"alpha"})));
    engine.stop();
    std::lock_guard lock(mutex);
    EXPECT_THAT(logs,
                ::testing::Contains(std::pair(qcore::WARNING, std::string("v2ray.com/core: V2Ray 4.34.0 started"))));
}

TEST(EngineLogLineTest, ReadsTheLevelAndDropsTheTimeAndQuietsClosedConnections) {
    const struct {
        std::string_view line;
        corelib::EngineLogLine expected;
    } cases[] = {
        {"2026/12/15 14:57:05 [Warning] v2ray.com/core: V2Ray 4.34.0 started",
         {qcore::WARNING, "v2ray.com/core: V2Ray 4.34.0 started"}},
        {"2026/12/15 14:57:05 [Error] failed", {qcore::ERROR, "failed"}},
        {"2026/12/15 14:57:05 [Debug] detail", {qcore::DEBUG, "detail"}},
        {"2026/12/15 14:57:05 [Info] note", {qcore::INFO, "note"}},
        {"2026/12/15 14:57:10 tcp:127.0.0.1:38592 accepted tcp:127.0.0.1:2024 [select]",
         {qcore::INFO, "tcp:127.0.0.1:38592 accepted tcp:127.0.0.1:2024 [select]"}},
        {"A unified platform for anti-censorship.", {qcore::INFO, "A unified platform for anti-censorship."}},
        // A connection the other end closed first, as a delay probe's does, is no warning.
        {"2026/12/15 09:01:01 [Warning] [1775024572] v2ray.com/core/proxy/http: failed to read response from "
         "127.0.0.1:18080 > io: read/write on closed pipe",
         {qcore::DEBUG,
          "[1775024572] v2ray.com/core/proxy/http: failed to read response from 127.0.0.1:18080 > io: read/write on "
          "closed pipe"}},
        {"2026/12/15 09:01:01 [Warning] [42] v2ray.com/core/app/proxyman/inbound: connection ends > write unix "
         "probe.sock->@: write: broken pipe",
         {qcore::DEBUG,
          "[42] v2ray.com/core/app/proxyman/inbound: connection ends > write unix probe.sock->@: write: broken pipe"}},
        {"2026/12/15 09:01:01 [Error] [42] v2ray.com/core: write: broken pipe",
         {qcore::ERROR, "[42] v2ray.com/core: write: broken pipe"}},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(corelib::engineLogLine(line), expected) << line;
    }
}

TEST_F(V2rayEngineTest, AStartThatFailsSaysWhyInTheCoresTerms) {
    // Lines of configuration v2ray refuses, and a port it cannot have.
    const auto refusing = [](std::string inboundProtocol) {
        return [inboundProtocol](const nlohmann::ordered_json& profile, const nlohmann::json& options,
                                 const corelib::EngineListeners& listeners, std::string_view selected,
                                 const nlohmann::ordered_json&) {
            auto translated = directTranslation(profile, options, listeners, selected);
            translated->config["inbounds"][0]["protocol"] = inboundProtocol;
            return translated;
        };
    };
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
                                      const corelib::EngineListeners& listeners, std::string_view selected,
                                      const nlohmann::ordered_json&) {
        auto translated = directTranslation(profile, options, listeners, selected);
        translated->config["inbounds"][0]["listen"] = "127.0.0.1";
        translated->config["inbounds"][0]["port"] = busyPort;
        return translated;
    };
    const auto untranslatable = [](const nlohmann::ordered_json&, const nlohmann::json&,
                                   const corelib::EngineListeners&, std::string_view,
                                   const nlohmann::ordered_json&) -> std::expected<corelib::EngineConfig, std::string> {
        return std::unexpected("no outbound can be served");
    };
    const struct {
        V2rayEngine::Translate translate;
        qcore::MessageType type;
        std::string message;
    } cases[] = {
        {refusing("nonesuch"), qcore::ERROR_BUILDING_CONFIG,
         "engine exited with code 23: main: failed to read config files: [stdin:] > v2ray.com/core/infra/conf: failed "
         "to load inbound detour config. > v2ray.com/core/infra/conf: unknown config id: nonesuch"},
        {portTaken, qcore::START_SERVICE,
         "engine exited with code 255: Failed to start v2ray.com/core/app/proxyman/inbound: failed to listen TCP on " +
             std::to_string(busyPort)},
        {untranslatable, qcore::ERROR_BUILDING_CONFIG, "no outbound can be served"},
    };
    for (const auto& [translate, type, message] : cases) {
        V2rayEngine failing(translate);
        const auto run = failing.start(request({"alpha"}));
        ASSERT_FALSE(run);
        EXPECT_EQ(run.error().type, type) << message;
        EXPECT_THAT(run.error().message, ::testing::StartsWith(message));
        EXPECT_TRUE(childrenOf(getpid()).empty());
    }
}

TEST(V2rayEngineTunTest, VpnModeIsRefusedAsADeniedPermissionWithoutRunningTheEngine) {
    // A stand-in for v2ray that leaves a mark when it runs.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto mark = folder.filePath(QStringLiteral("ran")).toStdString();
    const auto program = folder.filePath(QStringLiteral("engine")).toStdString();
    std::ofstream(program) << "#!/bin/sh\ntouch '" << mark << "'\n";
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    V2rayEngine engine(directTranslation, program);
    const auto requestWith = [](bool tun) {
        return EngineRequest{
            .profile = profileOf({"alpha"}), .options = {{"enable-tun", tun}, {"mixed-port", 0}}, .selected = "alpha"};
    };

    const auto refused = engine.start(requestWith(true));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().type, qcore::START_SERVICE);
    EXPECT_EQ(refused.error().message,
              "permission denied: VPN mode needs a TUN device, which this engine cannot open; choose the proxy or "
              "system proxy service mode");
    EXPECT_FALSE(std::filesystem::exists(mark));
    EXPECT_TRUE(engine.directory().empty());

    // The same request without VPN mode does run it.
    EXPECT_FALSE(engine.start(requestWith(false)));
    EXPECT_TRUE(std::filesystem::exists(mark));
}

TEST_F(V2rayEngineTest, AnEngineThatDiesIsReportedOnceAndNotStartedAgain) {
    ASSERT_TRUE(engine.start(request({"alpha"})));
    const auto children = childrenOf(getpid());
    ASSERT_EQ(children.size(), 1u);
    kill(children.front(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !endings().empty(); }, 10s));
    EXPECT_EQ(endings(), (std::vector<std::string>{"engine was ended by signal 9"}));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(childrenOf(getpid()).empty());
    EXPECT_EQ(endings().size(), 1u);
    // A new start works after it.
    ASSERT_TRUE(engine.start(request({"alpha"})));
    EXPECT_EQ(childrenOf(getpid()).size(), 1u);
}

// Stands in for an engine that crashes: v2ray, and once v2ray is killed, a crash report of many lines and exit code 2.
std::string crashingEngine(const QTemporaryDir& folder) {
    const auto program = folder.filePath(QStringLiteral("crashing-engine")).toStdString();
    std::ofstream(program) << "#!/bin/sh\nexec 3<&0\n"
                           << V2rayEngine::kProgram
                           << " \"$@\" <&3 3<&- &\nwait $!\necho 'panic: runtime error'\n"
                              "i=0; while [ $i -lt 2000 ]; do echo \"goroutine $i [running]:\"; i=$((i+1)); done\n"
                              "exit 2\n";
    chmod(program.c_str(), 0700);
    return program;
}

// Lets its engine go from the engine's own events, as an app that quits when its engine fails does: at the first
// line that begins with `atLine`, or at the end when that is empty.
struct LettingGo {
    std::mutex mutex;
    std::string atLine;
    std::unique_ptr<V2rayEngine> engine;
    std::vector<std::string> endings;
    bool gone = false;
    int heardAfterwards = 0;

    void heard(const std::string& text, bool ending) {
        std::unique_ptr<V2rayEngine> leaving;
        {
            std::lock_guard lock(mutex);
            if (gone) {
                ++heardAfterwards;
                return;
            }
            if (ending) {
                endings.push_back(text);
            }
            if (ending ? atLine.empty() : !atLine.empty() && text.starts_with(atLine)) {
                leaving = std::move(engine);
            }
        }
        if (leaving) {
            leaving.reset();
            std::lock_guard lock(mutex);
            gone = true;
        }
    }
    bool isGone() {
        std::lock_guard lock(mutex);
        return gone;
    }
};

// An owner may let its engine go from the engine's own events while the engine dies and its last lines still flow:
// the engine then says nothing more, and nothing of it is left running.
TEST(V2rayEngineOwnerTest, MayLetItGoFromItsEventsWhileItDiesSayingMuch) {
    if (!engineInstalled()) {
        GTEST_SKIP() << "v2ray is not installed";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto program = crashingEngine(folder);
    for (const std::string atLine : {"panic: ", ""}) {
        for (int round = 0; round < 3; ++round) {
            auto owner = std::make_shared<LettingGo>();
            owner->atLine = atLine;
            owner->engine = std::make_unique<V2rayEngine>(directTranslation, program);
            owner->engine->setEvents(
                {.log = [owner](qcore::LogLevel, const std::string& message) { owner->heard(message, false); },
                 .ended = [owner](const std::string& reason) { owner->heard(reason, true); }});
            const auto run = owner->engine->start(EngineRequest{.profile = profileOf({"alpha"}),
                                                                .options = {{"mixed-port", 0}},
                                                                .selected = "alpha",
                                                                .chainProfile = {}});
            ASSERT_TRUE(run) << run.error().message;
            const auto engines = childrenOf(getpid());
            ASSERT_EQ(engines.size(), 1u);
            const auto v2ray = childrenOf(engines.front());
            ASSERT_EQ(v2ray.size(), 1u);
            kill(v2ray.front(), SIGKILL);

            ASSERT_TRUE(waitUntil([&] { return owner->isGone(); }, 10s)) << "let go at \"" << atLine << '"';
            EXPECT_TRUE(waitUntil([] { return childrenOf(getpid()).empty(); }, 10s));
            std::lock_guard lock(owner->mutex);
            EXPECT_EQ(owner->endings, atLine.empty() ? std::vector<std::string>{"engine exited with code 2: panic: "
                                                                                "runtime error"}
                                                     : std::vector<std::string>{});
            EXPECT_EQ(owner->heardAfterwards, 0);
        }
    }
}

// A stopped (or hung) engine serves nothing while its process lives on: it is reported as ended once it stops
// answering, and the core then tears the run down.
TEST_F(V2rayEngineTest, AnEngineThatStopsAnsweringIsReportedAsEnded) {
    ASSERT_TRUE(engine.start(request({"alpha"})));
    const auto children = childrenOf(getpid());
    ASSERT_EQ(children.size(), 1u);
    kill(children.front(), SIGSTOP);
    const auto limit = V2rayEngine::kWatchMisses * (V2rayEngine::kWatchPeriod + V2rayEngine::kWatchLimit) + 10s;
    ASSERT_TRUE(waitUntil([&] { return !endings().empty(); }, limit));
    EXPECT_EQ(endings(), (std::vector<std::string>{"the engine stopped answering for 12 s"}));
    engine.stop();
    EXPECT_TRUE(gone(children.front()));
}

// The engine logs through a queue that drops lines when many come at once, such as one for each listener at the info
// level, and the line that says it started may be one of them.
TEST_F(V2rayEngineTest, AStartEndsOnceTheEngineAnswersEvenWhenItsStartedLineWasDropped) {
    QTemporaryDir folder;
    const auto program = folder.filePath(QStringLiteral("v2ray-without-started-line")).toStdString();
    std::ofstream(program) << "#!/bin/sh\n"
                           << V2rayEngine::kProgram << " \"$@\" 2>&1 | grep --line-buffered -v ' started$'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    V2rayEngine withoutLine(directTranslation, program);
    LoopbackHttpServer target("through the engine");
    const auto began = std::chrono::steady_clock::now();
    const auto run = withoutLine.start(request({"alpha", "beta"}));
    ASSERT_TRUE(run) << run.error().message;
    EXPECT_LT(std::chrono::steady_clock::now() - began, V2rayEngine::kStartLimit / 2);
    EXPECT_EQ(fetchThroughSocks5(withoutLine.mixedPort(), target.port()), "through the engine");
    withoutLine.stop();
}

// What the engine makes in its folder is the user's alone whatever the umask; the folder of a run that a kill ended
// is removed by the next engine, and a folder of a run that still lasts is not.
TEST_F(V2rayEngineTest, ItsFolderIsPrivateWhateverTheUmaskAndDeadRunsFoldersAreRemoved) {
    const mode_t previous = umask(0);
    const auto run = engine.start(request({"alpha"}));
    umask(previous);
    ASSERT_TRUE(run) << run.error().message;
    const auto directory = engine.directory();
    struct stat info {};
    ASSERT_EQ(stat(directory.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((directory + "/api.sock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);

    // What a killed run leaves: its folder, no longer locked by anyone.
    const auto dead = std::filesystem::temp_directory_path() / "quorvel-engine-deadrun";
    std::filesystem::create_directories(dead / "inner");
    std::ofstream(dead / "api.sock") << "left";
    V2rayEngine next(directTranslation);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(directory + "/api.sock"));
    engine.stop();
}

TEST_F(V2rayEngineTest, AProbeTimesOneRequestThroughEachOutbound) {
    LoopbackHttpServer target("probe");
    ASSERT_TRUE(engine.start(request({"alpha", "dead-beta"}, {{"connection-test-url", target.url()}})));
    const auto through = [&](const std::string& tag) {
        return engine.probe(corelib::OutboundEntry{.tag = tag, .type = "vmess", .host = "127.0.0.1", .port = 9}, 3s);
    };
    const auto alive = through("alpha");
    ASSERT_TRUE(alive);
    EXPECT_GT(alive->count(), 0);
    EXPECT_EQ(target.served(), 1);
    EXPECT_FALSE(through("dead-beta"));
    EXPECT_FALSE(through("unknown"));
}

TEST_F(V2rayEngineTest, ASwitchMovesTheNextConnectionAndLetsAnOpenOneFinishOnTheOldOutbound) {
    // The first server: the test takes its connections and answers them itself.
    LoopbackListener alpha;
    LoopbackHttpServer beta("through beta");
    const auto elsewhere = "http://127.0.0.1:" + std::to_string(alpha.port()) + "/";
    // Without the converter the engine can only be restarted, which ends the open connection.
    const struct {
        std::string converter;
        bool swapped;
    } cases[] = {{std::string(V2rayEngine::kConverter), true}, {"/nonexistent/converter", false}};
    for (const auto& [converter, swapped] : cases) {
        V2rayEngine switching(redirectedTo({{"alpha", alpha.port()}, {"beta", beta.port()}}),
                              std::string(V2rayEngine::kProgram), converter);
        ASSERT_TRUE(switching.start(request({"alpha", "beta"})));
        const auto engineBefore = childrenOf(getpid());
        const auto open = socks5Request(switching.mixedPort(), 0x01, alpha.port());
        ASSERT_TRUE(open.valid());
        ASSERT_TRUE(sendAll(open, "ping"));
        const auto held = alpha.next(10s);
        ASSERT_TRUE(held.valid());
        EXPECT_EQ(receive(held, 4), "ping");
        const auto before = switching.traffic();
        ASSERT_TRUE(before);

        ASSERT_EQ(switching.select("beta"), std::nullopt) << converter;
        EXPECT_EQ(fetchThroughHttpProxy(switching.mixedPort(), elsewhere), "through beta") << converter;
        sendAll(held, "pong");
        shutdown(held.fd(), SHUT_RDWR);
        EXPECT_EQ(receiveAll(open), swapped ? "pong" : "") << converter;
        EXPECT_EQ(childrenOf(getpid()) == engineBefore, swapped) << converter;
        if (swapped) {
            // The counters go on across the swap.
            const auto after = switching.traffic();
            ASSERT_TRUE(after);
            EXPECT_GE(after->downlinkTotal,
                      before->downlinkTotal + static_cast<std::int64_t>(std::strlen("through beta")));
        }

        // Back again: the next connection reaches the first server.
        ASSERT_EQ(switching.select("alpha"), std::nullopt) << converter;
        const auto again = socks5Request(switching.mixedPort(), 0x01, beta.port());
        ASSERT_TRUE(again.valid() && sendAll(again, "ping"));
        const auto reached = alpha.next(10s);
        ASSERT_TRUE(reached.valid());
        EXPECT_EQ(receive(reached, 4), "ping");
        EXPECT_EQ(childrenOf(getpid()) == engineBefore, swapped) << converter;
    }
    EXPECT_EQ(beta.served(), 2);
}

// Whether the peer ended the connection; a read that waited out its time limit fails with EAGAIN instead.
bool endedByPeer(const Socket& socket) {
    char byte = 0;
    const auto got = recv(socket.fd(), &byte, 1, 0);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Where the outbound cannot be swapped the engine restarts behind the mixed port, which stays open: a client with the
// old engine ends at once, and one that comes while the next engine starts waits for it instead of being refused.
TEST_F(V2rayEngineTest, ARestartForASwitchEndsTheClientsOfTheOldEngineAndCarriesTheNewOnes) {
    LoopbackListener alpha;
    LoopbackHttpServer beta("through beta");
    QTemporaryDir folder;
    const auto file = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)).toStdString(); };
    // The engine, whose second start waits until the test lets it go on.
    const auto program = file("engine");
    std::ofstream(program) << "#!/bin/sh\nif [ -e '" << file("started") << "' ]; then\n  touch '" << file("restarting")
                           << "'\n  while [ ! -e '" << file("go") << "' ]; do sleep 0.01; done\nfi\ntouch '"
                           << file("started") << "'\nexec " << V2rayEngine::kProgram << " \"$@\"\n";
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    V2rayEngine switching(redirectedTo({{"alpha", alpha.port()}, {"beta", beta.port()}}), program,
                          "/nonexistent/converter");
    ASSERT_TRUE(switching.start(request({"alpha", "beta"})));
    const auto port = switching.mixedPort();
    const auto open = socks5Request(port, 0x01, alpha.port());
    ASSERT_TRUE(open.valid() && sendAll(open, "ping"));
    const auto reached = alpha.next(10s);
    ASSERT_TRUE(reached.valid());

    std::jthread selecting([&] { EXPECT_EQ(switching.select("beta"), std::nullopt); });
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(file("restarting")); }, 10s));
    EXPECT_TRUE(endedByPeer(open));
    const auto waiting = connectLoopback(port);
    const auto sent = waiting.valid() && sendAll(waiting, "GET " + beta.url() +
                                                              " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                              "Connection: close\r\n\r\n");
    std::ofstream(file("go")).close();
    selecting.join();
    ASSERT_TRUE(sent);
    EXPECT_EQ(okBody(receiveAll(waiting)), "through beta");
    EXPECT_EQ(switching.mixedPort(), port);
}

TEST_F(V2rayEngineTest, SelectingMovesTheNextRequestToThatOutbound) {
    LoopbackHttpServer target("selected");
    ASSERT_TRUE(engine.start(request({"dead-alpha", "beta"})));
    EXPECT_FALSE(fetchThroughHttpProxy(engine.mixedPort(), target.url()));
    EXPECT_EQ(engine.select("beta"), std::nullopt);
    EXPECT_EQ(fetchThroughHttpProxy(engine.mixedPort(), target.url()), "selected");
    EXPECT_EQ(engine.select("gamma"), "engine does not serve \"gamma\"");
}

TEST_F(V2rayEngineTest, NoConnectionMadeDuringASwitchFails) {
    ASSERT_TRUE(engine.start(request({"alpha", "beta"})));
    const auto port = engine.mixedPort();
    std::atomic<bool> switching{true};
    std::atomic<int> fetched{0};
    std::atomic<int> failed{0};
    // Each client a server of its own, so that requests keep coming while the engine switches.
    std::vector<std::unique_ptr<LoopbackHttpServer>> targets;
    std::vector<std::jthread> clients;
    for (int client = 0; client < 4; ++client) {
        const auto& target = *targets.emplace_back(std::make_unique<LoopbackHttpServer>("switching"));
        clients.emplace_back([&, targetPort = target.port()] {
            while (switching) {
                ++(fetchThroughSocks5(port, targetPort) == "switching" ? fetched : failed);
            }
        });
    }
    // A switch that removed the old handler before adding the new one failed a request now and then.
    for (int done = 0; done < 200; ++done) {
        ASSERT_EQ(engine.select(done % 2 == 0 ? "beta" : "alpha"), std::nullopt) << done;
        std::this_thread::sleep_for(1ms);
    }
    switching = false;
    clients.clear();
    EXPECT_EQ(failed, 0);
    EXPECT_GT(fetched, 0);
}

// The body of an answer "200 OK" that ends with its connection, `arrived` told its size so far after each read; nothing
// for any other answer.
std::optional<std::size_t> receiveBody(const Socket& socket, const std::function<void(std::size_t)>& arrived) {
    std::string head;
    std::size_t body = 0;
    std::vector<char> buffer(256 * 1024);
    while (true) {
        const auto got = recv(socket.fd(), buffer.data(), buffer.size(), 0);
        if (got <= 0) {
            return head.starts_with("HTTP/1.1 200") && got == 0 ? std::optional(body) : std::nullopt;
        }
        if (const auto bodyAt = head.find("\r\n\r\n"); bodyAt != std::string::npos) {
            body += static_cast<std::size_t>(got);
        } else {
            head.append(buffer.data(), static_cast<std::size_t>(got));
            const auto end = head.find("\r\n\r\n");
            body = end == std::string::npos ? 0 : head.size() - end - 4;
        }
        arrived(body);
    }
}

// A switch made in place never ends a connection the engine carries: a download through the mixed port arrives whole
// however often the outbound changes under it, also when the engine is slow to take the new outbound (held still for
// longer than a switch once waited, after which it restarted the engine and ended every connection).
TEST_F(V2rayEngineTest, ADownloadArrivesWholeWhileTheOutboundSwitchesInPlaceUnderIt) {
    constexpr std::size_t kSize = 32 << 20;
    constexpr std::size_t kSwitchEvery = 2 << 20;
    LoopbackHttpServer bulk(std::string(kSize, 'x'));
    ASSERT_TRUE(engine.start(request({"alpha", "beta"})));
    const auto port = engine.mixedPort();
    const auto engineBefore = childrenOf(getpid());
    ASSERT_EQ(engineBefore.size(), 1u);
    const struct {
        const char* name;
        bool socks;
        // How long the engine is held still during the first switch.
        std::chrono::milliseconds held;
    } cases[] = {
        {"SOCKS5", true, 0ms},
        {"HTTP", false, 0ms},
        {"SOCKS5, the engine held still", true, 2 * V2rayEngine::kApiLimit},
        {"HTTP, the engine held still", false, 2 * V2rayEngine::kApiLimit},
    };
    int switches = 0;
    for (const auto& c : cases) {
        const auto socket = c.socks ? socks5Request(port, 0x01, bulk.port()) : connectLoopback(port);
        ASSERT_TRUE(socket.valid() && sendAll(socket, "GET " + (c.socks ? std::string("/") : bulk.url()) +
                                                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"))
            << c.name;
        auto held = c.held;
        auto nextSwitch = kSwitchEvery;
        const auto body = receiveBody(socket, [&](std::size_t arrived) {
            if (arrived < nextSwitch || arrived >= kSize) {
                return;
            }
            nextSwitch += kSwitchEvery;
            std::jthread resume;
            if (held > 0ms) {
                kill(engineBefore.front(), SIGSTOP);
                resume = std::jthread([&, held] {
                    std::this_thread::sleep_for(held);
                    kill(engineBefore.front(), SIGCONT);
                });
                held = 0ms;
            }
            EXPECT_EQ(engine.select(++switches % 2 == 1 ? "beta" : "alpha"), std::nullopt) << c.name;
        });
        EXPECT_EQ(body, kSize) << c.name;
        EXPECT_EQ(childrenOf(getpid()), engineBefore) << c.name;
    }
    EXPECT_EQ(switches, 4 * static_cast<int>(kSize / kSwitchEvery - 1));
}

TEST_F(V2rayEngineTest, TheOutboundsAreConvertedForSwitchingWhileTheEngineStarts) {
    // The package's converter, leaving a mark when it runs.
    QTemporaryDir folder;
    const auto mark = folder.filePath(QStringLiteral("converted")).toStdString();
    const auto converter = folder.filePath(QStringLiteral("converter")).toStdString();
    std::ofstream(converter) << "#!/bin/sh\ntouch '" << mark << "'\nexec " << V2rayEngine::kConverter << " \"$@\"\n";
    std::filesystem::permissions(converter, std::filesystem::perms::owner_all);
    V2rayEngine switching(directTranslation, std::string(V2rayEngine::kProgram), converter);
    ASSERT_TRUE(switching.start(request({"alpha", "beta"})));
    for (int waited = 0; waited < 100 && !std::filesystem::exists(mark); ++waited) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(std::filesystem::exists(mark));
    EXPECT_EQ(switching.select("beta"), std::nullopt);
}

} // namespace
} // namespace zelno::test
