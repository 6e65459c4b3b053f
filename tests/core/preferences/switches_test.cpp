/*
 * Checks two switches kept in the preference store: analytics, which stay off even when asked to
 * turn on, and haptics, which are on until the file says otherwise.
 */
#include "core/preferences/analytics_controller.h"
#include "core/preferences/haptic_service.h"
#include "preferences_test_support.h"
#include "test_support.h"

using namespace zelno;
using namespace zelno::test;

namespace {

class SwitchesTest : public PreferencesFixture {};

TEST_F(SwitchesTest, EnablingAnalyticsKeepsThemOff) {
    open();
    EXPECT_FALSE(runTask(container->future(analyticsControllerProvider)));
    logs->clear();

    runTask(container->notifier(analyticsControllerProvider).enableAnalytics());

    EXPECT_EQ(logs->lines(), QStringList{QStringLiteral("D AnalyticsController: analytics disabled — no-op")});
    // Enabling stores an explicit false, so the refusal is on disk as well as in the provider's
    // state.
    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({"enable_analytics":false})"));
    const auto stored = container->read(analyticsControllerProvider);
    EXPECT_FALSE(*stored.valueOrNull());

    runTask(container->notifier(analyticsControllerProvider).disableAnalytics());
    EXPECT_EQ(logs->lines().last(), QStringLiteral("D AnalyticsController: disabling analytics"));
}

TEST_F(SwitchesTest, HapticsAreOnUnlessStoredOff) {
    open();
    EXPECT_TRUE(container->read(hapticServiceProvider));
    runTask(container->notifier(hapticServiceProvider).lightImpact());

    writeStoreFile(R"({"haptic_feedback":false})");
    // The file was changed behind the open store, so only a new container picks up the stored
    // false.
    open();
    EXPECT_FALSE(container->read(hapticServiceProvider));
}

} // namespace
