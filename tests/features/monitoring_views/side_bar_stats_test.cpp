/*
 * Checks the sidebar statistics widget against scripted traffic figures, in its collapsed form
 * with one card and its expanded form with two. The stats provider is overridden before the widget
 * is built on the container, so the scripted figures are what it reads. The layout is driven from
 * both sides: one test clicks the toggle and reads the stored setting, another writes the setting
 * and reads the cards. The screenshot test places the widget in the whole app window and is
 * skipped unless shots are wanted.
 */
#include "app/shell/adaptive_layout.h"
#include "app/shell/app.h"
#include "app/shell/root_host.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "features/stats/notifier/show_all_sidebar_stats.h"
#include "features/stats/notifier/stats_notifier.h"
#include "features/stats/view/side_bar_stats_overview.h"
#include "features/stats/view/stats_card.h"
#include "monitoring_view_fixture.h"
#include "test_support.h"
#include "ui/theme/theme_preferences.h"

#include <QToolButton>

namespace zelno::test {
namespace {

// The amounts come out exact in binary units, so the expected texts need no rounding: 3 MiB plus
// 512 KiB is 3.5MiB. All four differ, so two swapped rows would be noticed.
qcore::SystemInfo figures() {
    qcore::SystemInfo info;
    info.set_uplink(12 * 1024);
    info.set_downlink(3 * 1024 * 1024 + 512 * 1024);
    info.set_uplinktotal(48LL * 1024 * 1024);
    // LL keeps the product in 64 bits: 5 GiB is 5368709120 bytes, past a 32-bit int, and half of
    // it is shown as 2.5GiB.
    info.set_downlinktotal(5LL * 1024 * 1024 * 1024 / 2);
    return info;
}

// The figures as the test sets them, in place of the core's.
class ScriptedStats final : public StatsNotifier {
public:
    explicit ScriptedStats(qcore::SystemInfo info)
        : m_info(std::move(info)) {}
    Stream<qcore::SystemInfo> build(Ref&) override { return Stream<qcore::SystemInfo>::value(m_info); }

private:
    qcore::SystemInfo m_info;
};

class SideBarStatsTest : public MonitoringViewFixture {
protected:
    void openView(qcore::SystemInfo info) {
        // The factory keeps its own copy of the figures and does not depend on the parameter still
        // being alive when it is called.
        open({statsNotifierProvider.overrideWith([info] { return std::make_unique<ScriptedStats>(info); })});
        prepareView();
        view = std::make_unique<SideBarStatsOverview>(*container);
        view->setFixedWidth(220);
        view->show();
        settle();
    }
    void TearDown() override {
        // The widget was built on a reference to the container, so it goes before the fixture's
        // own teardown runs.
        view.reset();
        MonitoringViewFixture::TearDown();
    }

    std::unique_ptr<SideBarStatsOverview> view;
};

TEST_F(SideBarStatsTest, DisconnectedEveryRowShowsZeroAndTheToggleStoresTheLayout) {
    openView(qcore::SystemInfo());
    EXPECT_FALSE(view->isExpanded());
    EXPECT_TRUE(view->trafficCard()->isVisible());
    EXPECT_EQ(view->toggle()->text(), QStringLiteral("Show more"));
    EXPECT_EQ(view->trafficCard()->value(0), QStringLiteral("0B/s"));
    EXPECT_EQ(view->trafficCard()->value(1), QStringLiteral("0B"));

    view->toggle()->click();
    ASSERT_TRUE(waitUntil([&] { return view->isExpanded(); }));
    EXPECT_TRUE(container->read(showAllSidebarStatsProvider));
    EXPECT_TRUE(view->liveCard()->isVisible());
    EXPECT_EQ(view->toggle()->text(), QStringLiteral("Show less"));
    for (StatsCard* card : {view->liveCard(), view->totalCard()}) {
        // Just the start is compared, which lets one loop cover both a rate such as 0B/s and a
        // plain amount such as 0B.
        EXPECT_TRUE(card->value(0).startsWith(QStringLiteral("0B")));
        EXPECT_TRUE(card->value(1).startsWith(QStringLiteral("0B")));
    }
}

TEST_F(SideBarStatsTest, RatesAndTotalsInEachLayout) {
    openView(figures());
    // The collapsed card holds the downlink figures, the rate in row 0 and the total in row 1. The
    // uplink figures are checked after the expansion below.
    EXPECT_EQ(view->trafficCard()->value(0), QStringLiteral("3.5MiB/s"));
    EXPECT_EQ(view->trafficCard()->value(1), QStringLiteral("2.5GiB"));
    runTask(container->notifier(showAllSidebarStatsProvider).update(true));
    settle();
    EXPECT_EQ(view->liveCard()->value(0), QStringLiteral("12KiB/s"));
    EXPECT_EQ(view->liveCard()->value(1), QStringLiteral("3.5MiB/s"));
    EXPECT_EQ(view->totalCard()->value(0), QStringLiteral("48MiB"));
    EXPECT_EQ(view->totalCard()->value(1), QStringLiteral("2.5GiB"));
}

TEST_F(SideBarStatsTest, Screenshots) {
    if (!wantsShots())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    open({statsNotifierProvider.overrideWith([] { return std::make_unique<ScriptedStats>(figures()); })});
    runTask(container->notifier(Preferences::introCompleted).update(true));
    App app(*container, Composition{.statistics = [](ProviderContainer& scope) -> QWidget* {
        return new SideBarStatsOverview(scope);
    }});
    app.resize(1280, 900);
    app.show();
    ASSERT_TRUE(waitUntil([&] { return app.root()->shell() != nullptr; }));
    for (const bool expanded : {false, true}) {
        runTask(container->notifier(showAllSidebarStatsProvider).update(expanded));
        for (const auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
            runTask(container->notifier(themePreferencesProvider).changeThemeMode(mode));
            shoot(app, QStringLiteral("home-stats-%1-%2").arg(expanded ? "expanded" : "collapsed").arg(nameOf(mode)));
        }
    }
}

} // namespace
} // namespace zelno::test
