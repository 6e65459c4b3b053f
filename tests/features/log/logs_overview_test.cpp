/*
 * Tests the log viewer from its parts up to the whole: cutting a message for display, filtering
 * entries, the throttle that holds back updates, and the notifier that joins them. The notifier
 * tests run on two clocks. Messages travel through a core server in real time and are awaited by
 * polling, while the throttle, the typing delay and the disposal timer move just when a test
 * advances the virtual scheduler. So a test sends a message, waits until the service has published
 * it, and then advances virtual time to see the state change.
 */
#include "core_service_fixture.h"
#include "features/log/data/log_repository.h"
#include "features/log/notifier/logs_overview_notifier.h"
#include "log_capture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

LogEntity entry(LogLevel level, const QString& message) {
    return LogEntity{.level = level, .message = message};
}

QStringList messagesOf(const QList<LogEntity>& entries) {
    QStringList messages;
    for (const LogEntity& entity : entries)
        messages << entity.message;
    return messages;
}

struct ExtractCase {
    const char* message;
    const char* shown;
};

class ExtractMessageTest : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractMessageTest, DropsTheFirstTwoWordsOfLongerMessages) {
    EXPECT_EQ(extractMessage(QString::fromUtf8(GetParam().message)), QString::fromUtf8(GetParam().shown));
}

// The text is cut at single blanks and the last piece is kept. In "a  b c" the second piece is
// empty, so dropping two leaves "b c"; "a b  c" keeps the extra blank in " c". With two words just
// the first goes, and a single word stays whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractMessageTest,
    ::testing::Values(ExtractCase{"+0000 2024-05-01 outbound/vless[a]: dial", "outbound/vless[a]: dial"},
                      ExtractCase{"+0000 started", "started"}, ExtractCase{"started", "started"}, ExtractCase{"", ""},
                      ExtractCase{"a  b c", "b c"}, ExtractCase{"a b  c", " c"}));

// The two filters combine: "match" with warn drops the dns line for its level and the outbound
// line for its text. An empty text or a missing level filters nothing, and panic ranks above
// fatal.
TEST(FilterLogsTest, TextIsCaseSensitiveAndTheMinimumLevelKeepsEveryLevelAtOrAboveIt) {
    const QList<LogEntity> all{entry(LogLevel::debug, "router: Match"), entry(LogLevel::info, "dns: match"),
                               entry(LogLevel::warn, "inbound: match"), entry(LogLevel::error, "outbound: dial"),
                               entry(LogLevel::fatal, "fatal match"),   entry(LogLevel::panic, "panic")};
    EXPECT_EQ(filterLogs(all, "", std::nullopt), all);
    EXPECT_EQ(messagesOf(filterLogs(all, "match", std::nullopt)),
              (QStringList{"dns: match", "inbound: match", "fatal match"}));
    EXPECT_EQ(messagesOf(filterLogs(all, "", LogLevel::warn)),
              (QStringList{"inbound: match", "outbound: dial", "fatal match", "panic"}));
    EXPECT_EQ(messagesOf(filterLogs(all, "match", LogLevel::warn)), (QStringList{"inbound: match", "fatal match"}));
    EXPECT_EQ(messagesOf(filterLogs(all, "Match", LogLevel::trace)), (QStringList{"router: Match"}));
}

class HeldLatestThrottleTest : public ::testing::Test {
protected:
    // Declared first because start and the throttle's callback read the time from it.
    VirtualScheduler time;
    std::vector<std::pair<Millis, int>> delivered;
    SteadyTime start = time.steadyNow();
    HeldLatestThrottle<int> throttle{250ms, [this](int value) {
                                         delivered.emplace_back(
                                             std::chrono::duration_cast<Millis>(time.steadyNow() - start), value);
                                     }};
};

// The window opens with the first value and the second doesn't extend it: at 249 ms nothing has
// come, at 250 ms the 2 comes. The 1 is dropped, and a quiet second afterwards brings no repeat.
TEST_F(HeldLatestThrottleTest, TwoValuesAHundredMillisecondsApartGiveTheSecondOnceTheWindowCloses) {
    throttle.push(1);
    time.advance(100ms);
    throttle.push(2);
    time.advance(149ms);
    EXPECT_TRUE(delivered.empty());
    time.advance(1ms);
    EXPECT_EQ(delivered, (std::vector<std::pair<Millis, int>>{{250ms, 2}}));
    time.advance(1s);
    EXPECT_EQ(delivered.size(), 1u);
}

// The loop lasts 999 steps of 10 ms, or 9990 ms, without a delivery. Windows counted on from the
// start would close at 10,000 ms, 10 ms after the resume; the 249 ms of silence shows that a full
// window runs from the resume instead.
TEST_F(HeldLatestThrottleTest, APauseHoldsOnlyTheNewestValueAndResumingLetsItThroughTheNextWindow) {
    throttle.push(1);
    throttle.pause();
    for (int value = 2; value <= 1000; ++value) {
        throttle.push(value);
        time.advance(10ms);
    }
    EXPECT_TRUE(delivered.empty());
    throttle.resume();
    time.advance(249ms);
    EXPECT_TRUE(delivered.empty());
    time.advance(1ms);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].second, 1000);
}

// Flushing also uses the value up: when the window that was open would have closed, nothing goes
// out a second time.
TEST_F(HeldLatestThrottleTest, AValueHeldWhenTheSourceEndsGoesOutThen) {
    throttle.push(1);
    time.advance(50ms);
    throttle.flush();
    EXPECT_EQ(delivered, (std::vector<std::pair<Millis, int>>{{50ms, 1}}));
    time.advance(1s);
    EXPECT_EQ(delivered.size(), 1u);
}

// The viewer over a core server; timers run in virtual time, the core's messages arrive for real.
class LogsOverviewTest : public CoreServiceFixture {
protected:
    void SetUp() override {
        makeCoreServerAndService();
        setUpService();
        runTask(container->future(logRepositoryProvider));
        // Counting must start before awaitListeners(), which recognises an arrived probe by the
        // rise of this count.
        countCoreLists();
        awaitListeners(0);
    }

    // Kept apart from SetUp so that the silent-core tests can have the server and the service
    // without the set-up and the probes.
    void makeCoreServerAndService() {
        CoreServiceFixture::SetUp();
        LogRoot::install(logs, LoggerLevel::All);
        startCoreServer();
        makeService({}, true, {coreLogLevelOptionProvider.overrideWithValue(LogLevel::trace)});
    }

    void countCoreLists() {
        coreLists = service->watchLogs().listen([this](const QList<qcore::LogMessage>&) { ++coreListCount; });
    }

    // Waits until the core's log listener has opened since `before` and reads, then empties the buffer. The
    // listener may start reading a moment after the core counted it: a probe goes round until one arrives.
    void awaitListeners(int before) {
        ASSERT_TRUE(waitUntil([&] { return callCount("LogListener") > before; }));
        ASSERT_TRUE(waitUntil(
            [this] {
                // Read before the probe is sent, so a list that arrives quickly isn't missed. Each
                // probe gets 300 ms, and the whole search 30 s.
                const int seen = coreListCount;
                emitLog("probe", qcore::INFO);
                return waitUntil([&] { return coreListCount > seen; }, 300ms);
            },
            30s));
        // Removes the probes, which would otherwise show up in the lists the tests compare.
        runTask(service->clearLogs());
    }

    void emitLog(const std::string& text, qcore::LogLevel level) {
        qstandin::EmitLogsRequest request;
        auto* message = request.add_messages();
        message->set_level(level);
        message->set_message(text);
        qcommon::Empty empty;
        ASSERT_TRUE(server->control()->EmitLogs(limitedContext().get(), request, &empty).ok());
    }

    void TearDown() override {
        // Both subscriptions end before the base class takes down what they listen to.
        watching.close();
        coreLists.cancel();
        CoreServiceFixture::TearDown();
    }

    LogsOverviewNotifier& notifier() { return container->notifier(logsOverviewNotifierProvider); }

    // A new viewer makes the service open the core's log listeners anew, and a message sent while they open is
    // lost: the test sends its messages once they read again.
    void watch() {
        // Both values must be read before follow(), which creates the notifier and makes the
        // service open new listeners. If the notifier is still alive, no new listener call is due,
        // and waiting for one would time out.
        const bool fresh = !container->exists(logsOverviewNotifierProvider);
        const int listenersBefore = callCount("LogListener");
        follow();
        if (fresh)
            awaitListeners(listenersBefore);
    }

    // Opens the viewer and records its states.
    void follow() {
        // The last argument asks for the current state at once, so shown() has something to return
        // right after this call. Later states are recorded with their virtual time since the start
        // of the test.
        watching = container->listen(
            logsOverviewNotifierProvider,
            [this](const LogsOverviewState*, const LogsOverviewState& next) {
                states.push_back({std::chrono::duration_cast<Millis>(time->steadyNow() - start), next});
            },
            true);
    }

    // Sends one message through the core and waits until the service has published it.
    void sendLog(const std::string& text, qcore::LogLevel level = qcore::INFO) {
        // Taken before sending, for the wait below compares against it. The wait uses real time
        // and leaves the virtual clock where it is, so messages sent one after another share the
        // same virtual moment.
        const int before = coreListCount;
        emitLog(text, level);
        ASSERT_TRUE(waitUntil([&] { return coreListCount > before; }, 30s));
    }

    // Needs a recorded state, so follow() or watch() must have run before.
    const LogsOverviewState& shown() const { return states.back().second; }
    QStringList shownMessages() const {
        const auto* list = shown().logs.valueOrNull();
        return list ? messagesOf(*list) : QStringList{QStringLiteral("<none>")};
    }

    std::shared_ptr<LogCapture> logs = std::make_shared<LogCapture>();
    std::unique_ptr<VirtualScheduler> time = std::make_unique<VirtualScheduler>();
    SteadyTime start = time->steadyNow();
    Subscription coreLists;
    int coreListCount = 0;
    std::vector<std::pair<Millis, LogsOverviewState>> states;
    ProviderSubscription<LogsOverviewState> watching;
};

// The messages come at 0 and 100 ms of virtual time, and the one change comes at 250 ms. The
// core's list runs from oldest to newest, but the viewer shows the newest first.
TEST_F(LogsOverviewTest, TwoUpdatesAHundredMillisecondsApartMakeOneChangeCarryingTheSecond) {
    watch();
    EXPECT_TRUE(shown().logs.isLoading());
    sendLog("a b first");
    time->advance(100ms);
    sendLog("a b second");
    const std::size_t before = states.size();
    time->advance(149ms);
    EXPECT_EQ(states.size(), before);
    time->advance(1ms);
    ASSERT_EQ(states.size(), before + 1);
    EXPECT_EQ(states.back().first, 250ms);
    EXPECT_EQ(shownMessages(), (QStringList{"a b second", "a b first"}));
}

TEST_F(LogsOverviewTest, TheTextFilterWaitsForAPauseInTypingAndTheLevelFilterActsAtOnce) {
    watch();
    sendLog("x y Dial", qcore::ERROR);
    sendLog("x y dial", qcore::WARNING);
    sendLog("x y accepted", qcore::DEBUG);
    time->advance(250ms);
    ASSERT_EQ(shownMessages().size(), 3);

    notifier().filterMessage(QStringLiteral("di"));
    time->advance(150ms);
    // Typing again restarts the 200 ms delay: "di" is never applied, and "dial" takes effect 350
    // ms after the first input, not at 200.
    notifier().filterMessage(QStringLiteral("dial"));
    time->advance(199ms);
    EXPECT_EQ(shown().filter, QString());
    time->advance(1ms);
    EXPECT_EQ(shown().filter, QStringLiteral("dial"));
    EXPECT_EQ(shownMessages(), (QStringList{"x y dial"}));

    // Clearing the text waits out the delay too, but the level change rebuilds the list at once
    // and already without the old text. So both Dial lines show while the state's filter still
    // reads "dial" for another 200 ms.
    notifier().filterMessage(std::nullopt);
    notifier().filterLevel(LogLevel::warn);
    EXPECT_EQ(shown().levelFilter, LogLevel::warn);
    EXPECT_EQ(shownMessages(), (QStringList{"x y dial", "x y Dial"}));
    EXPECT_EQ(shown().filter, QStringLiteral("dial"));
    time->advance(200ms);
    EXPECT_EQ(shown().filter, QString());
}

TEST_F(LogsOverviewTest, PausingStopsTheListAndResumingBringsItUpToTheNewestBuffer) {
    watch();
    sendLog("a b one");
    time->advance(250ms);
    notifier().pause();
    EXPECT_TRUE(shown().paused);
    sendLog("a b two");
    sendLog("a b three");
    // Far longer than the 250 ms window, so a list that still shows one line is held by the pause
    // and not just late.
    time->advance(5s);
    EXPECT_EQ(shownMessages(), (QStringList{"a b one"}));

    notifier().resume();
    EXPECT_FALSE(shown().paused);
    // Resuming doesn't refresh the list at once; the newest buffer comes through when the next
    // window closes, with both held messages in it.
    time->advance(250ms);
    EXPECT_EQ(shownMessages(), (QStringList{"a b three", "a b two", "a b one"}));
    EXPECT_EQ(logs->lines().filter(QRegularExpression("LogsOverviewNotifier: (pausing|resuming)$")),
              (QStringList{"D LogsOverviewNotifier: pausing", "D LogsOverviewNotifier: resuming"}));
}

TEST_F(LogsOverviewTest, ClearingEmptiesTheListAtOnceAndTheNextMessageShowsAlone) {
    watch();
    sendLog("a b old");
    time->advance(250ms);
    runTask(notifier().clear());
    // No time is advanced between clear() and these checks, and the state must be an empty list,
    // not loading.
    EXPECT_TRUE(shown().logs.isData());
    EXPECT_TRUE(shownMessages().isEmpty());
    sendLog("a b new");
    time->advance(250ms);
    EXPECT_EQ(shownMessages(), (QStringList{"a b new"}));
}

TEST_F(LogsOverviewTest, LeavingKeepsEverythingForTwentySecondsAndAUserPauseSurvivesComingBack) {
    watch();
    sendLog("a b one");
    time->advance(250ms);
    notifier().filterLevel(LogLevel::info);
    notifier().pause();
    watching.close();
    // One second short of the limit, the notifier still exists, so the next watch() reuses it with
    // its pause, level filter and list.
    time->advance(19s);
    ASSERT_TRUE(container->exists(logsOverviewNotifierProvider));
    watch();
    EXPECT_TRUE(shown().paused);
    EXPECT_EQ(shown().levelFilter, LogLevel::info);
    EXPECT_EQ(shownMessages(), (QStringList{"a b one"}));
    sendLog("a b two");
    time->advance(1s);
    EXPECT_EQ(shownMessages(), (QStringList{"a b one"}));

    watching.close();
    // Leaving again starts a new count of twenty seconds. Just past it the notifier is gone, and
    // the next watch() builds one with no pause, no filter and no list.
    time->advance(20001ms);
    EXPECT_FALSE(container->exists(logsOverviewNotifierProvider));
    watch();
    EXPECT_FALSE(shown().paused);
    EXPECT_EQ(shown().levelFilter, std::nullopt);
    EXPECT_TRUE(shown().logs.isLoading());
}

TEST_F(LogsOverviewTest, LeavingHoldsUpdatesAndComingBackLetsThemThrough) {
    watch();
    sendLog("a b one");
    time->advance(250ms);
    watching.close();
    // This works with the viewer closed because coreLists is a separate subscription to the
    // service, and sendLog() waits on that one.
    sendLog("a b two");
    time->advance(5s);
    watch();
    // Coming back shows the old list first; the held update needs one more window of 250 ms.
    EXPECT_EQ(shownMessages(), (QStringList{"a b one"}));
    time->advance(250ms);
    EXPECT_EQ(shownMessages(), (QStringList{"a b two", "a b one"}));
    // Leaving and coming back log the same lines as a pause and a resume by the user, although
    // this test calls neither.
    EXPECT_EQ(logs->lines().filter(QRegularExpression("LogsOverviewNotifier: (pausing|resuming)$")),
              (QStringList{"D LogsOverviewNotifier: pausing", "D LogsOverviewNotifier: resuming"}));
}

TEST_F(LogsOverviewTest, ACoreRestartStartsOverFromLoadingAndKeepsTheFiltersInForce) {
    watch();
    sendLog("a b one", qcore::WARNING);
    time->advance(250ms);
    notifier().filterLevel(LogLevel::warn);
    notifier().pause();
    container->notifier(coreRestartSignalProvider).restart();
    EXPECT_TRUE(shown().logs.isLoading());
    EXPECT_FALSE(shown().paused);
    EXPECT_EQ(shown().levelFilter, LogLevel::warn);
    // Both clocks have to move here: the polling gives the service real time to deliver, and each
    // round advances virtual time by 10 ms so that the throttle's window can close.
    ASSERT_TRUE(waitUntil([this] {
        time->advance(10ms);
        return shown().logs.isData();
    }));
    // Nothing is sent after the restart, so this line comes from the buffer that the service still
    // holds.
    EXPECT_EQ(shownMessages(), (QStringList{"a b one"}));
}

// The viewer over a core that has sent no message yet, so the service has no buffer to replay.
class LogsOverviewSilentCoreTest : public LogsOverviewTest {
protected:
    // Leaves out the set-up and the probes of the base class, since a probe would already give the
    // service a buffer.
    void SetUp() override { makeCoreServerAndService(); }
};

TEST_F(LogsOverviewSilentCoreTest, ACoreThatHasSentNothingShowsAnEmptyListAndThenTheLinesItSends) {
    setUpService();
    // follow() is used here instead of watch(), because watch() would send probes and the core
    // would no longer be silent.
    follow();
    EXPECT_TRUE(shown().logs.isLoading());
    // Without a message the viewer still leaves the loading state, with an empty list once the
    // first window has passed.
    time->advance(250ms);
    ASSERT_TRUE(shown().logs.isData());
    EXPECT_TRUE(shownMessages().isEmpty());

    countCoreLists();
    awaitListeners(0);
    sendLog("a b first");
    time->advance(250ms);
    EXPECT_EQ(shownMessages(), (QStringList{"a b first"}));
}

TEST_F(LogsOverviewSilentCoreTest, ACoreThatIsNotRunningShowsAnEmptyList) {
    // The service is never set up in this test, so its log stream has nothing to deliver; the
    // viewer must still settle on an empty list and not keep loading.
    follow();
    ASSERT_TRUE(waitUntil(
        [this] {
            time->runDue();
            return shown().logs.isData();
        },
        30s));
    EXPECT_TRUE(shownMessages().isEmpty());
}

} // namespace
} // namespace zelno::test
