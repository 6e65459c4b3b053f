#include "fakes/desktop_fixture.h"
#include "features/auto_start/notifier/auto_start_notifier.h"

namespace zelno {
namespace {

using namespace std::chrono_literals;
using test::runTask;

class AutoStartNotifierTest : public test::DesktopFixture {
protected:
    AutoStartNotifier& notifier() { return container->notifier(autoStartNotifierProvider); }
    bool value() {
        const auto state = container->read(autoStartNotifierProvider);
        return *state.valueOrNull();
    }
    QStringList autoStartLines() const { return linesOf(QStringLiteral("AutoStartNotifier")); }
};

TEST_F(AutoStartNotifierTest, ReadsTheStatusAtStartAndAgainEvery900Seconds) {
    autoStart->enabled = true;
    open();
    EXPECT_TRUE(runTask(container->future(autoStartNotifierProvider)));
    EXPECT_EQ(autoStart->name, QStringLiteral("ZelnoVPN"));
    EXPECT_EQ(autoStart->executable, QStringLiteral("/opt/zelno/zelnovpn"));
    EXPECT_EQ(autoStartLines(), QStringList{QStringLiteral("I auto start is [Enabled]")});

    // Switched off in the system's start-up settings.
    autoStart->enabled = false;
    test::advanceWithEvents(*time, 899s, 1s);
    EXPECT_TRUE(value());
    test::advanceWithEvents(*time, 2s);
    EXPECT_FALSE(value());
    test::advanceWithEvents(*time, 900s, 1s);
    EXPECT_EQ(autoStart->reads, 3);
    EXPECT_EQ(autoStartLines().last(), QStringLiteral("D update auto start status"));
}

TEST_F(AutoStartNotifierTest, EnableAndDisableSwitchAndSetTheValue) {
    open();
    EXPECT_FALSE(runTask(container->future(autoStartNotifierProvider)));
    runTask(notifier().enable());
    EXPECT_TRUE(autoStart->enabled);
    EXPECT_TRUE(value());
    runTask(notifier().disable());
    EXPECT_FALSE(value());
    EXPECT_EQ(autoStartLines(),
              (QStringList{QStringLiteral("I auto start is [Disabled]"), QStringLiteral("D enabling auto start"),
                           QStringLiteral("D disabling auto start")}));
}

TEST_F(AutoStartNotifierTest, AFailedSwitchLeavesTheValueAndReachesTheCaller) {
    open();
    runTask(container->future(autoStartNotifierProvider));
    autoStart->failure = std::make_exception_ptr(std::runtime_error("read-only folder"));
    EXPECT_THROW(runTask(notifier().enable()), std::runtime_error);
    EXPECT_FALSE(value());
}

TEST_F(AutoStartNotifierTest, TheStatusTimerEndsWithTheProvider) {
    open();
    runTask(container->future(autoStartNotifierProvider));
    container.reset();
    test::advanceWithEvents(*time, 1000s, 10s);
    EXPECT_EQ(autoStart->reads, 1);
}

} // namespace
} // namespace zelno
