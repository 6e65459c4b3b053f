/*
 * Runs WindowNotifier against a fake window, tray, exit and controllable time, with a store given
 * as JSON. The tests open the store first and then build the notifier, which restores the window;
 * only after that do they fire window events or call the notifier. They cover what is restored and
 * logged, which preferences an event writes, what the close button does, and the order in which
 * exit winds down. Exit runs as a pending task while the test holds back the disk or moves time
 * forward.
 */
#include "core/preferences/preferences.h"
#include "fakes/desktop_fixture.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/window/notifier/window_notifier.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace zelno {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// A connection whose stop never completes.
class HangingConnection final : public ConnectionNotifier {
public:
    // Starts out connected, the state in which there is something for an exit to stop.
    Stream<ConnectionStatus> build(Ref&) override { return Stream<ConnectionStatus>::value(Connected{}); }
    QCoro::Task<> abortConnection() override {
        // Counted before the wait, as nothing after it is reached during a test.
        ++aborts;
        // Far longer than the roughly two seconds by which the tests move time, so the exit has to
        // give up on it.
        co_await sleepFor(1h);
    }
    // Static because the container creates the instance through the override's factory, out of the
    // test's reach. The count therefore outlives a test, and each test that uses it sets it to 0
    // first.
    static inline int aborts = 0;
};

class WindowNotifierTest : public test::DesktopFixture {
protected:
    WindowNotifier& notifier() { return container->notifier(windowNotifierProvider); }
    // Waits for the restore to finish, so the log lines and window calls it causes can be compared
    // straight away.
    void build() { runTask(container->future(windowNotifierProvider)); }
    // Leaves out what other parts log, which lets the tests compare whole lists of lines.
    QStringList windowLines() const { return linesOf(QStringLiteral("WindowNotifier")); }
};

struct RestoreCase {
    const char* name;
    const char* store;
    QStringList lines;
    // The fake window's calls in order. A silent start is recognised by the missing "show".
    QStringList calls;
};

class WindowRestoreTest : public WindowNotifierTest, public testing::WithParamInterface<RestoreCase> {};

TEST_P(WindowRestoreTest, RestoresTheStoredWindowAndSaysWhatItDid) {
    open(GetParam().store);
    build();
    EXPECT_EQ(windowLines(), GetParam().lines);
    EXPECT_EQ(window->calls, GetParam().calls);
    EXPECT_EQ(window->minimum, QSizeF(368, 568));
}

// Without a stored size the window gets 868 by 668. In aPositionOffEveryDisplay it would span x =
// 1800 to 2668, which no display holds, so the log and the calls are the same as with nothing
// stored. In maximisedAndSilent the window is moved before it is maximised, and it is not shown.
INSTANTIATE_TEST_SUITE_P(
    Stores, WindowRestoreTest,
    testing::Values(
        RestoreCase{"nothingStored",
                    "{}",
                    {"D window state. maximized: false", "D window state. size: Size(868.0, 668.0)",
                     "D window state. position: centered", "D window state. silent start: Disabled",
                     "D no previous position found, centering window", "D showing app window on start"},
                    {"prepare", "show"}},
        RestoreCase{"aPositionOnTheDisplay",
                    R"({"window_size": "1000.0,700.0", "window_position": "100.0,50.0"})",
                    {"D window state. maximized: false", "D window state. size: Size(1000.0, 700.0)",
                     "D window state. position: Offset(100.0, 50.0)", "D window state. silent start: Disabled",
                     "D restoring window to position: Offset(100.0, 50.0)", "D showing app window on start"},
                    {"prepare", "move", "show"}},
        RestoreCase{"aPositionOffEveryDisplay",
                    R"({"window_position": "1800.0,50.0"})",
                    {"D window state. maximized: false", "D window state. size: Size(868.0, 668.0)",
                     "D window state. position: centered", "D window state. silent start: Disabled",
                     "D no previous position found, centering window", "D showing app window on start"},
                    {"prepare", "show"}},
        RestoreCase{"maximisedAndSilent",
                    R"({"window_maximized": true, "silent_start": true, "window_position": "10.0,20.0"})",
                    {"D window state. maximized: true", "D window state. size: Size(868.0, 668.0)",
                     "D window state. position: Offset(10.0, 20.0)", "D window state. silent start: Enabled",
                     "D restoring window to position: Offset(10.0, 20.0)", "D restoring window to maximized state",
                     "D silent start, remain hidden accessible via tray"},
                    {"prepare", "move", "maximise"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowNotifierTest, AnUnrestorableWindowIsCenteredWithTheStoredSize) {
    // At x = -500 a window 500 wide ends at x = 0. The position is given up, but the size is still
    // used.
    open(R"({"window_size": "500.0,600.0", "window_position": "-500.0,0.0"})");
    build();
    EXPECT_TRUE(window->centered);
    EXPECT_EQ(window->currentSize, QSizeF(500, 600));
    // The stored position stays until the next save.
    EXPECT_EQ(container->read(Preferences::windowPosition), QPointF(-500, 0));
}

TEST_F(WindowNotifierTest, MaximisingStoresOnlyTheFlag) {
    open(R"({"window_size": "1000.0,700.0", "window_position": "100.0,50.0"})");
    build();
    // The fake takes on the maximised geometry before the event fires. A notifier that saved size
    // and position here would store 1920 by 1080 at 0,0 and lose the geometry to return to, which
    // the last two checks would show.
    window->maximized = true;
    window->currentSize = QSizeF(1920, 1080);
    window->currentPosition = QPointF(0, 0);
    window->fire(WindowEvent::maximized);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(Preferences::windowMaximized); }));
    EXPECT_EQ(container->read(Preferences::windowSize), QSizeF(1000, 700));
    EXPECT_EQ(container->read(Preferences::windowPosition), QPointF(100, 50));
}

TEST_F(WindowNotifierTest, UnmaximisingStoresTheFlagSizeAndPositionInThatOrder) {
    open();
    build();
    // One fractional and one whole number show the stored form: each gets a decimal,
    // "900.5,700.0".
    window->currentSize = QSizeF(900.5, 700);
    window->currentPosition = QPointF(30, 40);
    window->fire(WindowEvent::unmaximized);
    // The position starts out unset and is written last, so once it is there the flag and the size
    // have been written too.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(Preferences::windowPosition).has_value(); }));
    EXPECT_TRUE(storeFileBytes().endsWith(
        R"({"window_maximized":false,"window_size":"900.5,700.0","window_position":"30.0,40.0"})"));
}

TEST_F(WindowNotifierTest, TheCloseButtonHidesTheWindowOrMinimisesItWithoutATray) {
    open();
    build();
    window->fire(WindowEvent::close);
    EXPECT_FALSE(window->visible);
    EXPECT_EQ(window->calls.last(), QStringLiteral("hide"));

    // A hidden window is brought back through the tray. Without one the notifier has to minimise
    // instead, so that the window stays within reach.
    tray->available = false;
    // Brings the window back after the first press, so the second one again starts from a shown
    // window.
    runTask(notifier().show());
    window->fire(WindowEvent::close);
    EXPECT_EQ(window->calls.last(), QStringLiteral("minimise"));
}

TEST_F(WindowNotifierTest, ShowOrHideTogglesAndShowsWithFocus) {
    // A silent start leaves the window hidden, so the first toggle has to show it and the second
    // to hide it.
    open(R"({"silent_start": true})");
    build();
    runTask(notifier().showOrHide());
    EXPECT_TRUE(window->visible);
    EXPECT_TRUE(window->focus);
    runTask(notifier().showOrHide());
    EXPECT_FALSE(window->visible);
}

TEST_F(WindowNotifierTest, ExitWaitsForPendingWritesThenRemovesTrayAndWindowAndLeaves) {
    open();
    build();
    QByteArray onDisk;
    bool trayGoneFirst = false;
    // Reads the file and the fakes at the very moment of leaving. Checked after the exit, they
    // could not tell whether the write and the removals came first.
    exit->onLeave = [&] {
        onDisk = storeFileBytes();
        trayGoneFirst = tray->destroyed && window->destroyed;
    };
    // Holds back writes to the store until `release`, so the save caused by the move is still
    // pending when exit is called.
    test::SlowDisk disk;
    window->currentSize = QSizeF(1111, 777);
    window->currentPosition = QPointF(12, 34);
    window->fire(WindowEvent::moved);
    auto leaving = notifier().exit();
    // The condition is never met, so this handles events for the full 200 ms and gives a premature
    // exit the chance to happen.
    test::waitUntil([] { return false; }, 200ms);
    EXPECT_FALSE(exit->code) << "left before the store was written";

    disk.release();
    ASSERT_TRUE(test::waitUntil([&] { return exit->code.has_value(); }));
    EXPECT_EQ(*exit->code, 0);
    EXPECT_TRUE(trayGoneFirst);
    EXPECT_TRUE(onDisk.contains(R"("window_size":"1111.0,777.0","window_position":"12.0,34.0")")) << onDisk.data();
}

TEST_F(WindowNotifierTest, AConnectionThatDoesNotStopHoldsTheExitForTwoSecondsAndIsLogged) {
    // The override goes in with `open`, before the notifier is built and can reach the connection.
    open({}, {connectionNotifierProvider.overrideWith([] { return std::make_unique<HangingConnection>(); })});
    build();
    HangingConnection::aborts = 0;
    auto leaving = notifier().exit();
    // 1990 ms is just short of the two-second limit and the app must still be running; the next 20
    // ms bring it to 2010 ms, past the limit.
    test::advanceWithEvents(*time, 1990ms);
    EXPECT_FALSE(exit->code);
    test::advanceWithEvents(*time, 20ms);
    ASSERT_TRUE(test::waitUntil([&] { return exit->code.has_value(); }));
    EXPECT_EQ(HangingConnection::aborts, 1);
    const QStringList lines = windowLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("W error aborting connection on quit"));
    // Looked up in the whole log, since the notifier's own line says only that the abort failed,
    // not why.
    EXPECT_TRUE(logs->everything().contains(QStringLiteral("TimeoutException after 2000ms")));
    // Giving up on the connection does not cut the exit short: tray and window are still removed.
    EXPECT_TRUE(tray->destroyed);
    EXPECT_TRUE(window->destroyed);
}

TEST_F(WindowNotifierTest, ASecondExitWhileTheFirstRunsDoesNothing) {
    open({}, {connectionNotifierProvider.overrideWith([] { return std::make_unique<HangingConnection>(); })});
    build();
    HangingConnection::aborts = 0;
    auto first = notifier().exit();
    // Called while the first exit is still waiting for the connection. A second run would abort
    // again and raise the count to 2.
    auto second = notifier().exit();
    test::advanceWithEvents(*time, 2100ms);
    ASSERT_TRUE(test::waitUntil([&] { return exit->code.has_value(); }));
    EXPECT_EQ(HangingConnection::aborts, 1);
}

} // namespace
} // namespace zelno
