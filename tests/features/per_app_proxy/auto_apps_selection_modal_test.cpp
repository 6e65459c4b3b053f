/*
 * Checks the sheet that controls the automatic choice of applications: its switch, its interval
 * slider, its button and the busy state between them. The repository is replaced by one that holds
 * its answers back until a gate opens, so a test can keep the sheet busy as long as it needs.
 * Whether the sheet starts on or off is decided by the region stored before it is built. The tests
 * then act through real widgets and read the stored preferences, the number of requests and the
 * number of close calls.
 */
#include "core/db/db_provider.h"
#include "core/preferences/preferences.h"
#include "features/per_app_proxy/data/app_proxy_data_providers.h"
#include "features/per_app_proxy/data/auto_selection_repository.h"
#include "features/per_app_proxy/view/auto_apps_selection_modal.h"
#include "features/settings/data/config_options.h"
#include "monitoring_view_fixture.h"
#include "state/scheduler.h"
#include "test_support.h"
#include "ui/cross_fade_stack.h"
#include "ui/slider_value_bubble.h"
#include "ui/toggle_switch.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cmath>

namespace zelno::test {
namespace {

// Answers each automatic selection with two applications once its gate opens.
class GatedSelections final : public AutoSelectionRepository {
public:
    // Counts the request before waiting, so a test can see that it was made while the answer is
    // still held back. The gate is polled every 5 ms and the mode is ignored: every caller gets
    // the same two names.
    QCoro::Task<AutoSelection> getByAppProxyMode(std::optional<AppProxyMode>) override {
        ++asked;
        while (!open)
            co_await sleepFor(Millis(5));
        co_return AutoSelection{QSet<QString>{QStringLiteral("firefox"), QStringLiteral("vlc")},
                                AutoSelectionResult::success};
    }
    // May be set before the sheet is opened, for an answer without delay, or later to end a busy
    // state. Nothing here closes it again.
    bool open = false;
    int asked = 0;
};

class AutoAppsSelectionModalTest : public MonitoringViewFixture {
protected:
    // Both regions are stored before the sheet is built, because it acts on them when it opens:
    // without a stored selection region it starts a selection at once, with one it merely shows
    // the settings.
    void openSheet(bool on) {
        open({dbProvider.overrideWithValue(db),
              autoSelectionRepoProvider.overrideWithValue(std::shared_ptr<AutoSelectionRepository>(selections))});
        runTask(container->notifier(ConfigOptions::region).update(Region::ir));
        if (on)
            runTask(container->notifier(Preferences::autoAppsSelectionRegion).update(Region::ir));
        prepareView();
        // Closing is only counted. The sheet stays alive in its pointer, so its state can still be
        // read afterwards.
        sheet = std::make_unique<AutoAppsSelectionModal>(*container, AppProxyMode::include, [this] { ++closed; });
        present(*sheet);
    }
    template <typename W> W* part(const char* name) const { return sheet->findChild<W*>(QLatin1String(name)); }
    // Whether the title's end shows only the progress bar, or only the switch, with the change between them over.
    bool busyShown() const {
        return showsAlone(part<QProgressBar>("autoSelectionBusy"), part<ToggleSwitch>("autoSelectionSwitch"));
    }
    bool switchShown() const {
        return showsAlone(part<ToggleSwitch>("autoSelectionSwitch"), part<QProgressBar>("autoSelectionBusy"));
    }
    // A graphics effect on the visible widget means that it is still fading. Both busyShown and
    // switchShown are therefore false during the change, and waiting for either one waits for the
    // end of the fade.
    static bool showsAlone(const QWidget* shown, const QWidget* hidden) {
        return shown->isVisible() && !shown->graphicsEffect() && !hidden->isVisible();
    }
    bool sectionShown() const { return part<QSlider>("autoSelectionIntervalSlider")->isVisible(); }

    std::shared_ptr<Db> db = std::make_shared<Db>(Db::filePathIn(home.path()));
    std::shared_ptr<GatedSelections> selections = std::make_shared<GatedSelections>();
    std::unique_ptr<AutoAppsSelectionModal> sheet;
    int closed = 0;
};

TEST_F(AutoAppsSelectionModalTest, OpenedWhileOffItSelectsAtOnceShowingProgressAndThenTheInterval) {
    openSheet(false);
    // The closed gate keeps this state steady, so the checks below cannot race with the end of the
    // selection.
    ASSERT_TRUE(waitUntil([&] { return selections->asked == 1 && busyShown(); }));
    EXPECT_FALSE(sectionShown());
    EXPECT_FALSE(part<QPushButton>("autoSelectionPerformNow")->isEnabled());

    selections->open = true;
    ASSERT_TRUE(waitUntil([&] { return switchShown() && sectionShown(); }));
    EXPECT_TRUE(part<ToggleSwitch>("autoSelectionSwitch")->isChecked());
    // The region stored by the finished selection is the one configured in openSheet, and from now
    // on it marks the feature as on.
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionRegion), Region::ir);
    EXPECT_EQ(part<QLabel>("autoSelectionInterval")->text(), QStringLiteral("1 day"));
    EXPECT_EQ(closed, 0);
}

TEST_F(AutoAppsSelectionModalTest, EachSliderStopStoresItsExactDaysAndShowsTheNearestWholeDay) {
    selections->open = true;
    openSheet(true);
    // Opening with the feature already on must not ask for a new selection.
    EXPECT_EQ(selections->asked, 0);
    auto* slider = part<QSlider>("autoSelectionIntervalSlider");
    EXPECT_EQ(slider->value(), 0);
    // The bubble is expected to be visible from the first stop on. That stop equals the current
    // value, so setValue changes nothing there and the focus has to bring the bubble up.
    slider->setFocus();
    const auto* bubble = slider->window()->findChild<SliderValueBubble*>();
    ASSERT_NE(bubble, nullptr);
    // Eight stops divide the span from 1 to 7 days into seven equal steps of 6/7 day. Stop 3 is
    // 3.571 and stop 4 is 4.429, and both round to 4, so "4 days" appears twice.
    const std::vector<std::pair<double, QString>> stops{
        {1, QStringLiteral("1 day")},      {1.857, QStringLiteral("2 days")}, {2.714, QStringLiteral("3 days")},
        {3.571, QStringLiteral("4 days")}, {4.429, QStringLiteral("4 days")}, {5.286, QStringLiteral("5 days")},
        {6.143, QStringLiteral("6 days")}, {7, QStringLiteral("7 days")},
    };
    for (int stop = 0; stop < int(stops.size()); ++stop) {
        slider->setValue(stop);
        // The wait uses the exact fraction with a tiny tolerance, so a stored value rounded to
        // whole days or to three decimals would not pass. The table's figures have three decimals
        // and are compared with 0.001.
        ASSERT_TRUE(waitUntil([&] {
            return std::abs(container->read(Preferences::autoAppsSelectionUpdateInterval) - (1 + stop * 6.0 / 7)) <
                   1e-9;
        })) << stop;
        EXPECT_NEAR(container->read(Preferences::autoAppsSelectionUpdateInterval), stops[stop].first, 0.001) << stop;
        EXPECT_EQ(part<QLabel>("autoSelectionInterval")->text(), stops[stop].second) << stop;
        EXPECT_TRUE(bubble->isVisible()) << stop;
        // The bubble shows the number alone, so the label's text is cut at its first space: "4
        // days" gives "4".
        EXPECT_EQ(bubble->text(), stops[stop].second.section(u' ', 0, 0)) << stop;
    }
}

TEST_F(AutoAppsSelectionModalTest, SwitchingOffClearsTheAutomaticEntriesAndThenClosesTheSheet) {
    selections->open = true;
    openSheet(true);
    ASSERT_TRUE(sectionShown());
    ASSERT_TRUE(switchShown());
    QTest::mouseClick(part<ToggleSwitch>("autoSelectionSwitch"), Qt::LeftButton);
    // Closing is the last step. The region is read without another wait, so it must already be
    // cleared when the callback runs.
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionRegion), std::nullopt);
    EXPECT_EQ(selections->asked, 0);
}

TEST_F(AutoAppsSelectionModalTest, UpAndDownLeaveTheSliderAndTheOtherArrowsMoveIt) {
    selections->open = true;
    openSheet(true);
    auto* slider = part<QSlider>("autoSelectionIntervalSlider");
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 1);
    // Down goes to the button and Up to the switch, while the value stays at 1. The slider needs
    // the focus again between the two keys because the first one moved it away.
    QTest::keyClick(slider, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), part<QPushButton>("autoSelectionPerformNow"));
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), part<ToggleSwitch>("autoSelectionSwitch"));
    EXPECT_EQ(slider->value(), 1);
}

TEST_F(AutoAppsSelectionModalTest, Screenshots) {
    if (!wantsShots())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    selections->open = true;
    openSheet(true);
    sheet->resize(400, 300);
    settle(400);
    shoot(*sheet, QStringLiteral("auto-apps-selection-dark"));
    applyTheme(AppThemeMode::light);
    settle(100);
    shoot(*sheet, QStringLiteral("auto-apps-selection-light"));
}

TEST_F(AutoAppsSelectionModalTest, ScreenshotsWhileBusy) {
    if (!wantsShots())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    // The gate is left closed, so the progress bar stays while the shot is taken.
    openSheet(false);
    sheet->resize(400, 300);
    ASSERT_TRUE(waitUntil([&] { return busyShown(); }));
    shoot(*sheet, QStringLiteral("auto-apps-selection-busy-dark"));
    // Halfway through the change back to the switch.
    selections->open = true;
    // Waits for the fade to begin and then lets 120 ms of it pass, so that the picture catches
    // both widgets partly drawn.
    ASSERT_TRUE(waitUntil([&] { return part<CrossFadeStack>("autoSelectionState")->isAnimating(); }));
    settle(120);
    sheet->grab().save(
        QDir(qEnvironmentVariable("ZELNO_SHOTS_DIR")).filePath(QStringLiteral("auto-apps-selection-fading-dark.png")));
}

} // namespace
} // namespace zelno::test
