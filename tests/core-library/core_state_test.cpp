/*
 * Checks the core's state machine and its streams with a simulated engine, so no outside program
 * is needed. Some tests go through the gRPC server, where a control stub scripts how long starts
 * and stops take and tells which calls arrived. Others build a core directly and give it an engine
 * whose traffic figures they count or set. The stream tests rest on order: a watch opened first
 * yields the current state, and the changes queue up behind it until the test reads them.
 */
#include "core_server_fixture.h"
#include "group_listing_reading.h"
#include "proxy_core.h"
#include "simulated_engine.h"

#include <QTemporaryDir>
#include <atomic>
#include <fstream>
#include <grpcpp/support/byte_buffer.h>
#include <string>
#include <thread>
#include <tuple>

namespace zelno::test {
namespace {

using StateTest = CoreServerFixture;

// The stream type can be neither copied nor moved; returning it works because it is built directly
// in the caller's variable. The lambda's reference to the stub is used only during that
// construction.
OpenStream<qcore::CoreInfoResponse> statusStream(qcore::Core::Stub& core) {
    return OpenStream<qcore::CoreInfoResponse>(
        [&](grpc::ClientContext* context) { return core.CoreInfoListener(context, qcommon::Empty()); });
}

// Gives fewer states than asked for if the stream ends early, so the comparison in the caller
// fails and shows how far the sequence got. It consumes just `count` values; later ones stay for
// the next call.
std::vector<qcore::CoreStates> nextStates(OpenStream<qcore::CoreInfoResponse>& stream, int count) {
    std::vector<qcore::CoreStates> states;
    for (int i = 0; i < count; ++i) {
        const auto value = stream.next();
        if (!value) {
            break;
        }
        states.push_back(value->corestate());
    }
    return states;
}

TEST_F(StateTest, StartAndStopPassThroughEveryStateInOrder) {
    auto status = statusStream(*core);
    // The state at the time of listening has to be taken off first, or the sequences below would
    // be shifted by one.
    EXPECT_EQ(nextStates(status, 1), std::vector{qcore::STOPPED});

    const auto started = start(write("config.json", kTwoProxies));
    EXPECT_EQ(started.messagetype(), qcore::EMPTY);
    EXPECT_EQ(started.corestate(), qcore::STARTED);
    // The start has already been answered when these are read; the stream has kept both states in
    // the meantime.
    EXPECT_EQ(nextStates(status, 2), (std::vector{qcore::STARTING, qcore::STARTED}));

    const auto stopped = stop();
    EXPECT_EQ(stopped.messagetype(), qcore::EMPTY);
    EXPECT_EQ(nextStates(status, 2), (std::vector{qcore::STOPPING, qcore::STOPPED}));
}

TEST_F(StateTest, LateListenerGetsTheCurrentStateFirst) {
    start(write("config.json", kTwoProxies));
    auto status = statusStream(*core);
    EXPECT_EQ(nextStates(status, 1), std::vector{qcore::STARTED});
}

// A call that has nothing to do is told apart by its message type alone, as the state it reports
// is the one that was already in force.
TEST_F(StateTest, SecondStartAndStopWhileStoppedAnswerWithoutChangingState) {
    const auto config = write("config.json", kTwoProxies);
    start(config);
    const auto again = start(config);
    EXPECT_EQ(again.messagetype(), qcore::ALREADY_STARTED);
    EXPECT_EQ(again.corestate(), qcore::STARTED);

    stop();
    const auto stoppedAgain = stop();
    EXPECT_EQ(stoppedAgain.messagetype(), qcore::ALREADY_STOPPED);
    EXPECT_EQ(stoppedAgain.corestate(), qcore::STOPPED);
}

TEST_F(StateTest, RestartRunsTheFullCycleAndKeepsTheRequest) {
    start(write("config.json", kTwoProxies));
    auto status = statusStream(*core);
    EXPECT_EQ(nextStates(status, 1), std::vector{qcore::STARTED});

    // The new request carries no config name. The flag for a delayed start is set so that the
    // recorded request can be recognized afterwards.
    qcore::StartRequest request;
    request.set_configpath(path("config.json"));
    request.set_delaystart(true);
    qcore::CoreInfoResponse response;
    ASSERT_TRUE(core->Restart(context().get(), request, &response).ok());
    EXPECT_EQ(response.messagetype(), qcore::EMPTY);
    // A restart is a whole stop followed by a whole start, with STOPPED visible in between; a
    // listener can't take that STOPPED for the end.
    EXPECT_EQ(nextStates(status, 4), (std::vector{qcore::STOPPING, qcore::STOPPED, qcore::STARTING, qcore::STARTED}));
    EXPECT_TRUE(received().last_restart().delaystart());
}

// Times are in milliseconds. A failed assertion here returns from the helper alone and marks the
// test as failed. As the fixture starts a server for each test, the setting doesn't reach the next
// one.
void setTiming(qstandin::Control::Stub& control, int startMs, int stopMs) {
    qstandin::Timing timing;
    timing.set_start_ms(startMs);
    timing.set_stop_ms(stopMs);
    qcommon::Empty empty;
    ASSERT_TRUE(control.SetTiming(deadlineContext().get(), timing, &empty).ok());
}

TEST_F(StateTest, StartAndStopTakeTheScriptedTimeAndAnswerOnceDone) {
    setTiming(*control, 300, 150);
    auto status = statusStream(*core);
    nextStates(status, 1);
    const auto config = write("config.json", kTwoProxies);

    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(start(config).corestate(), qcore::STARTED);
    // Only the lower bound is checked, so a slow machine can't fail it; the call's own deadline
    // limits the other side. The steady clock isn't affected by changes of the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));
    EXPECT_EQ(nextStates(status, 2), (std::vector{qcore::STARTING, qcore::STARTED}));

    const auto stopAsked = std::chrono::steady_clock::now();
    EXPECT_EQ(stop().corestate(), qcore::STOPPED);
    EXPECT_GE(std::chrono::steady_clock::now() - stopAsked, std::chrono::milliseconds(150));
    EXPECT_EQ(nextStates(status, 2), (std::vector{qcore::STOPPING, qcore::STOPPED}));
}

TEST_F(StateTest, StopAskedWhileStartingWaitsForTheStartToFinish) {
    setTiming(*control, 400, 0);
    auto status = statusStream(*core);
    nextStates(status, 1);
    const auto config = write("config.json", kTwoProxies);
    std::thread starting([&] { start(config); });
    // Waiting for STARTING makes sure that the stop arrives during the 400 ms of the start. Asked
    // any sooner, it could find the core still stopped and be answered as such.
    EXPECT_EQ(nextStates(status, 1), std::vector{qcore::STARTING});

    const auto stopped = stop();
    // The thread must be joined before the test can return, as destroying a joinable thread ends
    // the program. That is why no ASSERT stands between its creation and this line.
    starting.join();
    EXPECT_EQ(stopped.messagetype(), qcore::EMPTY);
    EXPECT_EQ(nextStates(status, 3), (std::vector{qcore::STARTED, qcore::STOPPING, qcore::STOPPED}));
}

TEST_F(StateTest, ResetRestoresTheUsualTiming) {
    // A start of a minute would outlast the call's deadline; the usual one ends well within it.
    setTiming(*control, 60000, 60000);
    qcommon::Empty empty;
    ASSERT_TRUE(control->Reset(context().get(), qcommon::Empty(), &empty).ok());
    EXPECT_EQ(start(write("config.json", kTwoProxies)).corestate(), qcore::STARTED);
}

// One profile the core must refuse. Without content no file is written and the start gets the path
// of a missing one, which differs from an empty file. PrintTo makes the test output show the
// case's name.
struct StartFailure {
    std::string name;
    std::optional<std::string> content;
    qcore::MessageType type;
    std::string message;
    friend void PrintTo(const StartFailure& value, std::ostream* out) { *out << value.name; }
};

class StartFailureTest : public CoreServerFixture, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(StartFailureTest, AnswersTheFailureAndReportsItOnTheStatusStream) {
    const auto& failure = GetParam();
    const auto config = failure.content ? write("config.json", *failure.content) : path("missing.json");
    auto status = statusStream(*core);
    nextStates(status, 1);

    const auto response = start(config);
    EXPECT_EQ(response.messagetype(), failure.type);
    EXPECT_EQ(response.corestate(), qcore::STOPPED);
    EXPECT_THAT(response.message(), ::testing::HasSubstr(failure.message));

    // Even an unreadable profile passes through STARTING, so a listener sees the attempt and then
    // the STOPPED that carries its reason. The last check ties the two reports together: the
    // caller and the listener get the same text.
    EXPECT_EQ(status.next()->corestate(), qcore::STARTING);
    const auto stopped = status.next();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->corestate(), qcore::STOPPED);
    EXPECT_EQ(stopped->messagetype(), failure.type);
    EXPECT_EQ(stopped->message(), response.message());
}

// The cases go from the file to its meaning. "InvalidJson" breaks off inside the list, the next
// ones are valid JSON of the wrong shape, and in "DuplicateTag" the types differ, so the tag alone
// must be unique. "OnlyDirect" is well formed but leaves no proxy to use, which has a message type
// of its own.
INSTANTIATE_TEST_SUITE_P(
    Configs, StartFailureTest,
    ::testing::Values(
        StartFailure{"MissingFile", std::nullopt, qcore::ERROR_READING_CONFIG, "cannot read"},
        StartFailure{"InvalidJson", R"({"outbounds": [)", qcore::ERROR_PARSING_CONFIG, "invalid JSON at byte"},
        StartFailure{"NoOutboundList", R"({"inbounds": []})", qcore::ERROR_PARSING_CONFIG, "no \"outbounds\" list"},
        StartFailure{"OutboundWithoutTag", R"({"outbounds": [{"type": "vless"}]})", qcore::ERROR_PARSING_CONFIG,
                     "lacks its \"type\" or \"tag\""},
        StartFailure{"DuplicateTag",
                     R"({"outbounds": [{"type": "vless", "tag": "a"}, {"type": "trojan", "tag": "a"}]})",
                     qcore::ERROR_PARSING_CONFIG, "duplicate outbound tag"},
        StartFailure{"OnlyDirect", R"({"outbounds": [{"type": "direct", "tag": "direct"}]})",
                     qcore::EMPTY_CONFIGURATION, "no proxy outbound"}),
    [](const auto& info) { return info.param.name; });

TEST_F(StateTest, SystemInfoFlowsOnlyWhileStarted) {
    start(write("config.json", kTwoProxies), "Home");
    OpenStream<qcore::SystemInfo> stats(
        [&](grpc::ClientContext* context) { return core->GetSystemInfoStream(context, qcommon::Empty()); });
    // The stream gives a value without any traffic having flowed. The profile name is the one
    // passed to the start, and the outbound is the first of the list since nothing was selected.
    const auto first = stats.next();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->trafficavailable());
    EXPECT_EQ(first->currentprofile(), "Home");
    EXPECT_EQ(first->currentoutbound(), "alpha");
    EXPECT_GE(first->downlinktotal(), 0);
}

// The simulated engine, for test engines that give its traffic figures their own way.
class SimulatedEngineBesideTraffic : public corelib::Engine {
public:
    // The calls are passed on unchanged, so the core starts, selects and probes as it would on the
    // plain simulated engine. The traffic figures are left to the derived classes.
    std::expected<corelib::EngineRun, corelib::ConfigError> start(corelib::EngineRequest request) override {
        return inner_.start(std::move(request));
    }
    void stop() override { inner_.stop(); }
    std::optional<std::string> select(const std::string& tag) override { return inner_.select(tag); }
    std::optional<std::chrono::microseconds> probe(const corelib::OutboundEntry& outbound,
                                                   std::chrono::milliseconds timeout) override {
        return inner_.probe(outbound, timeout);
    }

protected:
    // Open to derived classes so that they can still ask it for its own figures.
    corelib::SimulatedEngine inner_;
};

// The simulated engine, counting how often its traffic is read.
class CountingEngine final : public SimulatedEngineBesideTraffic {
public:
    std::optional<corelib::EngineTraffic> traffic() override {
        ++reads;
        return inner_.traffic();
    }

    // Atomic because the core reads traffic while the test's thread sleeps or looks at the count.
    std::atomic<int> reads{0};
};

// A failed assertion leaves this helper but not its caller, so tests wrap the call in
// ASSERT_NO_FATAL_FAILURE. The folder has to outlive the call, since the profile is written into
// it.
void startOnTwoProxies(corelib::ProxyCore& core, const QTemporaryDir& folder) {
    const auto path = folder.filePath(QStringLiteral("config.json")).toStdString();
    std::ofstream(path) << kTwoProxies;
    qcore::StartRequest request;
    request.set_configpath(path);
    ASSERT_EQ(core.start(request).corestate(), qcore::STARTED);
}

TEST(SystemInfoTickTest, TheTrafficIsReadOnlyWhileAStreamListens) {
    using namespace std::chrono_literals;
    // The reference is taken before ownership moves to the core. Moving the pointer leaves the
    // engine where it is, so the reference holds for as long as the core does.
    auto owned = std::make_unique<CountingEngine>();
    auto& engine = *owned;
    corelib::ProxyCore core(std::move(owned), corelib::ProxyCore::Timing{});
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(startOnTwoProxies(core, folder));
    // Longer than the one-second tick, so a tick that read the traffic with nobody listening would
    // show in the count.
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(engine.reads, 0);
    {
        // The scope matters: leaving it releases the stream, and that is what tells the core that
        // nobody listens any more.
        const auto stream = core.watchSystemInfo();
        // The current figures, then those of the next second.
        for (int value = 0; value < 2; ++value) {
            EXPECT_TRUE(std::holds_alternative<qcore::SystemInfo>(stream->pop(2500ms))) << value;
        }
    }
    // The stream gone, the tick sleeps again once its second is over.
    std::this_thread::sleep_for(1200ms);
    // The count is taken after a pause because a tick already under way may still read once. From
    // then on a further 1200 ms must add nothing.
    const int settled = engine.reads;
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(engine.reads, settled);
}

// The simulated engine with traffic figures the test sets.
class SteadyTrafficEngine final : public SimulatedEngineBesideTraffic {
public:
    // Only the downlink total is set; the other figures keep their defaults on each read, so a
    // change the core notices can come from the test alone.
    std::optional<corelib::EngineTraffic> traffic() override {
        corelib::EngineTraffic figures;
        figures.downlinkTotal = downlinkTotal.load();
        return figures;
    }

    std::atomic<std::int64_t> downlinkTotal{0};
};

TEST(SystemInfoTickTest, UnchangedFiguresAreNotSentAgain) {
    using namespace std::chrono_literals;
    auto owned = std::make_unique<SteadyTrafficEngine>();
    auto& engine = *owned;
    corelib::ProxyCore core(std::move(owned), corelib::ProxyCore::Timing{});
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(startOnTwoProxies(core, folder));
    const auto stream = core.watchSystemInfo();
    // The first value comes without a change, as a new listener is given the current figures. The
    // total of 0 is the engine's starting value.
    const auto first = stream->pop(2500ms);
    ASSERT_TRUE(std::holds_alternative<qcore::SystemInfo>(first));
    EXPECT_EQ(std::get<qcore::SystemInfo>(first).downlinktotal(), 0);
    // Two ticks with the same figures send nothing.
    EXPECT_TRUE(std::holds_alternative<corelib::StreamQueue<qcore::SystemInfo>::Timeout>(stream->pop(2500ms)));
    // The next tick finds 4096 instead of 0 and sends once. The last wait of 1500 ms is long
    // enough for one more tick, which sees 4096 again and must stay silent.
    engine.downlinkTotal = 4096;
    const auto moved = stream->pop(2500ms);
    ASSERT_TRUE(std::holds_alternative<qcore::SystemInfo>(moved));
    EXPECT_EQ(std::get<qcore::SystemInfo>(moved).downlinktotal(), 4096);
    EXPECT_TRUE(std::holds_alternative<corelib::StreamQueue<qcore::SystemInfo>::Timeout>(stream->pop(1500ms)));
}

TEST(GroupListingTest, AStreamHasOnlyTheLatestListingWaitingAndItReadsAsTheWholeList) {
    using namespace std::chrono_literals;
    corelib::ProxyCore core(std::make_unique<corelib::SimulatedEngine>(), corelib::ProxyCore::Timing{});
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(startOnTwoProxies(core, folder));
    // Both watches are opened before the selections, so each has its own listing waiting when the
    // selections begin.
    const auto listings = core.watchGroups(false);
    const auto main = core.watchGroups(true);
    // Three selections while nobody reads: each listing replaces the one that waited.
    for (const char* tag : {"beta", "alpha", "beta"}) {
        ASSERT_EQ(core.selectOutbound("select", tag).code(), qcommon::OK);
    }
    // No waiting is allowed: the listing must be in place by the time selectOutbound has returned.
    // The second read then proves that the earlier selections left nothing behind.
    const auto latest = nextGroups(*listings, 0ms);
    ASSERT_TRUE(latest);
    EXPECT_FALSE(nextGroups(*listings, 100ms));
    ASSERT_EQ(latest->items_size(), 2);
    EXPECT_EQ(latest->items(0).tag(), "select");
    EXPECT_EQ(latest->items(0).selected(), "beta");
    ASSERT_EQ(latest->items(0).items_size(), 2);
    // In the plain view the items keep the profile's order, so the selected "beta" stays at index
    // 1. The main view below turns the two around.
    EXPECT_EQ(latest->items(0).items(0).tag(), "alpha");
    EXPECT_TRUE(latest->items(0).items(1).isselected());
    EXPECT_EQ(latest->items(1).tag(), "auto");
    EXPECT_FALSE(latest->items(1).selectable());
    // The main view puts the selected outbound first.
    const auto mainLatest = nextGroups(*main, 0ms);
    ASSERT_TRUE(mainLatest);
    EXPECT_EQ(mainLatest->items(0).items(0).tag(), "beta");
    EXPECT_EQ(mainLatest->items(0).items(1).tag(), "alpha");
}

TEST(GroupListingTest, LongNamesGoOutAsTheOutboundsOwnBytesAndTheListingReadsAsProtobufWritesIt) {
    // The time ends in 123 ms, so the fraction of a second has to be written as well as the whole
    // seconds.
    const auto testedAt = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'766'000'000'123));
    auto rows = std::make_shared<std::vector<corelib::GroupListing::Row>>();
    // The lengths are chosen to vary the size of protobuf's length prefix. The host has 60,001
    // bytes, whose length takes three bytes, the tag "Node " plus 3,000 letters has 3,005 and
    // takes two, and the short names take one.
    const std::string longHost = "a" + std::string(60'000, 'h');
    const std::string longTag = "Node " + std::string(3'000, 't');
    rows->push_back({.entry = std::make_shared<const corelib::OutboundEntry>(
                         corelib::OutboundEntry{.tag = "short", .type = "vless", .host = "example.net", .port = 443}),
                     .delay = 120,
                     .testedAt = testedAt});
    rows->push_back({.entry = std::make_shared<const corelib::OutboundEntry>(
                         corelib::OutboundEntry{.tag = longTag, .type = "socks", .host = longHost, .port = 1080}),
                     .delay = -1});
    // Has neither a test time nor a delay of its own. It holds its own copy of the long host, so
    // its bytes lie at another address than those of the row above and the two can be told apart.
    rows->push_back({.entry = std::make_shared<const corelib::OutboundEntry>(
                         corelib::OutboundEntry{.tag = "direct-ish", .type = "trojan", .host = longHost, .port = 0})});
    // Built with a different selection for each group, the long tag for "select" and "short" for
    // "auto", and as the main view.
    const corelib::GroupListing listing(rows, longTag, "short", true);

    // The same listing built as ordinary messages, which serves as the reference for the bytes.
    // Fields the listing writes by itself have to be added here too.
    qcore::OutboundGroupList expected;
    for (const auto& [tag, type, selected, selectable] : {std::tuple{"select", "selector", longTag, true},
                                                          std::tuple{"auto", "urltest", std::string("short"), false}}) {
        auto& group = *expected.add_items();
        group.set_tag(tag);
        group.set_type(type);
        group.set_selected(selected);
        group.set_selectable(selectable);
        group.set_is_expand(true);
        // The main view puts the selected outbound first.
        const auto order = selected == longTag ? std::vector{1, 0, 2} : std::vector{0, 1, 2};
        for (const int index : order) {
            const auto& row = (*rows)[index];
            auto& info = *group.add_items();
            info.set_tag(row.entry->tag);
            info.set_type(row.entry->type);
            info.set_tagdisplay(row.entry->tag);
            info.set_host(row.entry->host);
            info.set_port(row.entry->port);
            info.set_urltestdelay(row.delay);
            // A row that was never tested leaves the field unset, which in protobuf differs from
            // sending an empty timestamp.
            if (row.testedAt) {
                *info.mutable_urltesttime() = corelib::timestampOf(*row.testedAt);
            }
            info.set_isselected(row.entry->tag == selected);
            info.set_isvisible(true);
        }
    }

    std::vector<grpc::Slice> parts;
    ASSERT_TRUE(listing.serialized().Dump(&parts).ok());
    std::string bytes;
    int sharedHosts = 0;
    for (const auto& part : parts) {
        const auto* begin = reinterpret_cast<const char*>(part.begin());
        // Compares addresses, not contents: a slice counts if it begins exactly where the string
        // in the row is stored. A copied host would have the same text but another address.
        sharedHosts += begin == (*rows)[1].entry->host.data() || begin == (*rows)[2].entry->host.data() ? 1 : 0;
        bytes.append(begin, part.size());
    }
    // Each long host of each group is the outbound's own string, not a copy.
    EXPECT_EQ(sharedHosts, 4);
    // Equal bytes are a stricter demand than equal meaning: the order of the fields and the
    // lengths must match what protobuf itself writes.
    EXPECT_EQ(bytes, expected.SerializeAsString());
}

TEST_F(StateTest, HelloAnswersAndCallsAreRecordedInOrder) {
    hello::HelloRequest request;
    request.set_name("test");
    hello::HelloResponse response;
    ASSERT_TRUE(hello->SayHello(context().get(), request, &response).ok());
    EXPECT_EQ(response.message(), "Hello test");
    start(write("config.json", kTwoProxies));
    stop();

    // The record holds the calls of the tested services; asking for it adds no entry. Nor does
    // reading clear it, which is why the second request below still finds the greeting.
    const auto calls = received().calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.end()),
              (std::vector<std::string>{"SayHello", "Start", "Stop"}));
    EXPECT_EQ(received().last_hello().name(), "test");
}

TEST_F(StateTest, LanAddressIsAnIpv4AddressOtherThanLoopbackOrEmpty) {
    qcore::LANIPResponse response;
    ASSERT_TRUE(core->GetLANIP(context().get(), qcommon::Empty(), &response).ok());
    // An empty answer is accepted, since a machine may have no such address. The pattern must
    // match the whole text but checks its form alone, not that each number stays within 255.
    if (!response.ip().empty()) {
        EXPECT_THAT(response.ip(), ::testing::MatchesRegex(R"([0-9]+\.[0-9]+\.[0-9]+\.[0-9]+)"));
        EXPECT_FALSE(response.ip().starts_with("127."));
    }
}

} // namespace
} // namespace zelno::test
