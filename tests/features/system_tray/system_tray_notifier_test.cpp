/*
 * Runs the tray notifier in a provider container against a fake tray and a connection whose states
 * the test sends by hand. The usual path is openScripted(), then start(), then a first state on
 * the subject, because the notifier sets the tray up only once it knows the connection. From there
 * a test calls the callbacks the notifier left in the fake tray's events and watches the tray, the
 * preferences, the store file, the window or the exit. Results arrive asynchronously, so most
 * checks wait for a condition first.
 */
#include "core/preferences/preferences.h"
#include "fakes/desktop_fixture.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/settings/data/config_options.h"
#include "features/system_tray/notifier/system_tray_notifier.h"
#include "features/window/notifier/window_notifier.h"
#include "state/publish_subject.h"

namespace zelno {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// A connection whose states the test sends; it records the toggles it was asked for.
class ScriptedConnection final : public ConnectionNotifier {
public:
    Stream<ConnectionStatus> build(Ref&) override { return states->stream(); }
    QCoro::Task<> toggleConnection() override {
        // QCoro tasks start running as soon as they are called, so the count has already risen
        // when the call returns, even if nobody awaits the task.
        ++toggles;
        co_return;
    }
    // Static because the container creates the notifier itself: the test reaches the subject and
    // the count without holding the object. Being static they outlive a test, so openScripted()
    // has to renew both.
    static inline std::shared_ptr<PublishSubject<ConnectionStatus>> states;
    static inline int toggles = 0;
};

class SystemTrayNotifierTest : public test::DesktopFixture {
protected:
    // Opens the container with `store` as the content of the preference store and the scripted
    // connection in place of the real one. The subject must exist before the container builds the
    // notifier, whose build() dereferences it.
    void openScripted(const QByteArray& store = {}) {
        ScriptedConnection::states = std::make_shared<PublishSubject<ConnectionStatus>>();
        ScriptedConnection::toggles = 0;
        open(store, {connectionNotifierProvider.overrideWith([] { return std::make_unique<ScriptedConnection>(); })});
    }
    void start() {
        // Listening is what builds the notifier, so what it reads while building, such as the
        // tray's availability, must be set before. The subscription is kept in a member to last
        // beyond this call.
        listening = container->listen(systemTrayNotifierProvider, [](const auto*, const auto&) {});
    }
    QStringList trayLines() const { return linesOf(QStringLiteral("SystemTrayNotifier")); }
    // The key of the first checked entry under "Service mode", which is entry 1 of the menu, or an
    // empty text when none is checked. A set-up must have filled the menu first.
    QString checkedMode() const {
        for (const TrayMenuEntry& entry : tray->menu.at(1).submenu)
            if (entry.checked)
                return *entry.key;
        return {};
    }

    ProviderSubscription<AsyncValue<bool>> listening;
};

TEST_F(SystemTrayNotifierTest, SetsIconTooltipAndMenuFromTheConnectionAndLogsTheMissingProxy) {
    openScripted();
    appearance->dark = false;
    start();
    EXPECT_EQ(tray->setUps, 0) << "waits for the connection state";
    ScriptedConnection::states->add(Disconnected{});
    ASSERT_TRUE(test::waitUntil([&] { return tray->setUps >= 1; }));
    EXPECT_EQ(tray->icon, QStringLiteral("assets/images/tray_icon_dark.ico"));
    EXPECT_EQ(tray->toolTip, QStringLiteral("Zel VPN - Tap to connect"));
    EXPECT_EQ(checkedMode(), QStringLiteral("systemProxy"));
    // The missing proxy is only logged as a warning: the set-up above still completed.
    EXPECT_TRUE(trayLines().contains(QStringLiteral("W error getting active proxy")));

    ScriptedConnection::states->add(Connecting{});
    // The set-up count is already at 1 or more here, so waiting for the new tool tip is what shows
    // that the second state arrived.
    ASSERT_TRUE(test::waitUntil([&] { return tray->toolTip == QStringLiteral("Zel VPN - Connecting..."); }));
    EXPECT_EQ(tray->toolTip, QStringLiteral("Zel VPN - Connecting..."));
    EXPECT_TRUE(tray->menu.at(0).disabled);
}

TEST_F(SystemTrayNotifierTest, ChoosingTunStoresItAndTheRebuiltMenuChecksIt) {
    openScripted();
    start();
    ScriptedConnection::states->add(Disconnected{});
    ASSERT_TRUE(test::waitUntil([&] { return tray->setUps >= 1; }));
    tray->events.onMenuItemClick(QStringLiteral("tun"));
    ASSERT_TRUE(test::waitUntil([&] { return checkedMode() == QStringLiteral("tun"); }));
    EXPECT_EQ(container->read(ConfigOptions::serviceMode), ServiceMode::tun);
    // The store spells this mode "vpn", while the menu key and the logged name say "tun".
    EXPECT_TRUE(storeFileBytes().contains(R"("service-mode":"vpn")")) << storeFileBytes().data();
    EXPECT_TRUE(trayLines().contains(QStringLiteral("D switching service mode: [ServiceMode.tun]")));
}

TEST_F(SystemTrayNotifierTest, TheConnectionEntryTogglesAndTheIconShowsOrHidesTheWindow) {
    // With this store the first press shows the window and the second hides it.
    openScripted(R"({"silent_start": true})");
    runTask(container->future(windowNotifierProvider));
    start();
    ScriptedConnection::states->add(Disconnected{});
    ASSERT_TRUE(test::waitUntil([&] { return tray->setUps >= 1; }));
    tray->events.onMenuItemClick(QStringLiteral("connection"));
    EXPECT_EQ(ScriptedConnection::toggles, 1);
    tray->events.onPrimaryPress();
    EXPECT_TRUE(window->visible);
    tray->events.onPrimaryPress();
    EXPECT_FALSE(window->visible);
}

TEST_F(SystemTrayNotifierTest, AModeChangeDuringASetUpEndsWithTheNewMode) {
    openScripted();
    start();
    // The first set-up waits for the connection; the mode change starts a second one that waits as well.
    runTask(container->notifier(ConfigOptions::serviceMode).update(ServiceMode::proxy));
    // One state releases both waiting set-ups. The fixed wait further down gives a late one time
    // to put the old mode back, which the last check would notice; "proxy" differs from the
    // default "systemProxy", so it can only come from the change.
    ScriptedConnection::states->add(Disconnected{});
    ASSERT_TRUE(test::waitUntil([&] { return tray->setUps > 0; }));
    test::waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(checkedMode(), QStringLiteral("proxy"));
}

TEST_F(SystemTrayNotifierTest, QuittingFromTheTrayWhileAWriteIsPendingLeavesTheWriteOnDisk) {
    openScripted();
    runTask(container->future(windowNotifierProvider));
    start();
    ScriptedConnection::states->add(Disconnected{});
    ASSERT_TRUE(test::waitUntil([&] { return tray->setUps >= 1; }));
    QByteArray onDisk;
    // Takes the store's bytes at the moment the app leaves; reading them after the test's waits
    // could not tell whether the write came before the exit.
    exit->onLeave = [&] { onDisk = storeFileBytes(); };

    test::SlowDisk disk;
    // The task is held but not awaited: the slow disk keeps the write pending until release(), so
    // awaiting it here would never get that far.
    auto storing = container->notifier(Preferences::actionAtClose).update(ActionsAtClosing::hide);
    tray->events.onMenuItemClick(QStringLiteral("quit"));
    test::waitUntil([] { return false; }, 200ms);
    // After the full 200 ms there is still no exit code, so quitting waits for the write.
    EXPECT_FALSE(exit->code);
    disk.release();
    ASSERT_TRUE(test::waitUntil([&] { return exit->code.has_value(); }));
    EXPECT_TRUE(onDisk.contains(R"("action_at_close":"hide")")) << onDisk.data();
    EXPECT_TRUE(tray->destroyed);
}

TEST_F(SystemTrayNotifierTest, ADesktopWithoutATrayFailsTheSetUp) {
    tray->available = false;
    openScripted();
    start();
    // No connection state was sent, yet the error is there at once: the tray is checked before the
    // connection is waited for.
    EXPECT_TRUE(container->read(systemTrayNotifierProvider).isError());
}

TEST_F(SystemTrayNotifierTest, WithoutATrayEveryAwaiterGetsTheSameErrorAndNothingIsSetUp) {
    tray->available = false;
    openScripted();
    start();

    EXPECT_EQ(textOf(container->read(systemTrayNotifierProvider)),
              QStringLiteral("AsyncError(error: the desktop has no system tray)"));
    EXPECT_EQ(textOf(runTask(container->settled(systemTrayNotifierProvider, 1000ms))),
              QStringLiteral("AsyncError(error: the desktop has no system tray)"));
    try {
        runTask(container->future(systemTrayNotifierProvider));
        // Without this line a future that returned normally would skip the catch block and the
        // test would pass.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the desktop has no system tray");
    }
    EXPECT_EQ(tray->setUps, 0);
    // The listener is not installed either, so the callback is still empty.
    EXPECT_FALSE(tray->events.onPrimaryPress);
}

} // namespace
} // namespace zelno
