/*
 * Tests the models and actions behind the shared components: the marquee's offset over time, the
 * look of a text change at a given progress, and the choosers of the preference tiles. The first
 * two are plain calculations on values. The choosers run against the fixture's container and
 * dialog host: a test queues an answer, runs the chooser to its end, then reads the request that
 * was shown and the preference that was stored. A chooser run with no answer queued counts as
 * dismissed.
 */
#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "fakes/shell_fixture.h"
#include "features/common/model/marquee_motion.h"
#include "features/common/model/text_transition.h"
#include "features/common/notifier/preference_tile_actions.h"
#include "test_support.h"
#include "ui/theme/theme_preferences.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

using namespace std::chrono_literals;
using test::runTask;

struct MarqueeCase {
    // Text width minus the space it has, in pixels; zero or less means the text fits.
    qreal overflow;
    std::chrono::milliseconds elapsed;
    qreal offset;
};

class MarqueeMotionTest : public testing::TestWithParam<MarqueeCase> {};

// 60 pixels too wide: 2 s wait, 2 s out, 2 s at the end, 2 s back; a cycle of 8 s.
TEST_P(MarqueeMotionTest, WaitsMovesAtThirtyPixelsASecondAndPausesAtEachEnd) {
    const MarqueeMotion motion(GetParam().overflow);
    EXPECT_DOUBLE_EQ(motion.offsetAt(GetParam().elapsed), GetParam().offset);
}

// The later cases show that the cycle repeats: 10500 ms is 2500 ms into the second cycle, which is
// 500 ms after the wait, and 0.5 s at 30 pixels a second gives 15. At 7000 ms the way back is half
// done, so 60 - 30 leaves 30.
INSTANTIATE_TEST_SUITE_P(Cases, MarqueeMotionTest,
                         testing::Values(MarqueeCase{60, 0ms, 0}, MarqueeCase{60, 1999ms, 0},
                                         MarqueeCase{60, 3000ms, 30}, MarqueeCase{60, 4000ms, 60},
                                         MarqueeCase{60, 5999ms, 60}, MarqueeCase{60, 7000ms, 30},
                                         MarqueeCase{60, 8000ms, 0}, MarqueeCase{60, 9999ms, 0},
                                         MarqueeCase{60, 10500ms, 15}, MarqueeCase{0, 3000ms, 0},
                                         MarqueeCase{-40, 3000ms, 0}));

TEST(MarqueeMotion, ATextThatFitsNeverMoves) {
    EXPECT_FALSE(MarqueeMotion(0).moves());
    EXPECT_FALSE(MarqueeMotion(-12).moves());
    EXPECT_TRUE(MarqueeMotion(0.5).moves());
    EXPECT_EQ(MarqueeMotion(60).period(), 8000ms);
}

TEST(TextTransition, ComesInFromAFifthAboveAtEightyEightPerCentWidth) {
    EXPECT_EQ(TextTransition::duration, 250ms);
    EXPECT_EQ(TextTransition::at(0), (TextTransition{.opacity = 0, .widthFactor = 0.88, .lift = 0.2}));
    EXPECT_EQ(TextTransition::at(1), (TextTransition{.opacity = 1, .widthFactor = 1, .lift = 0}));
    const TextTransition half = TextTransition::at(0.5);
    EXPECT_DOUBLE_EQ(half.widthFactor, 0.94);
    EXPECT_DOUBLE_EQ(half.lift, 0.1);
    // Progress past the end counts as 1, so nothing overshoots full width or opacity.
    EXPECT_EQ(TextTransition::at(1.5), TextTransition::at(1));
}

class PreferenceTileActionsTest : public test::ShellFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first; the translations are awaited so that titles and
        // labels are loaded before a test opens a picker.
        test::ShellFixture::SetUp();
        open();
        runTask(container->future(translationsProvider));
    }
    // Reads the newest request, so at least one dialog must have been shown before the call.
    QString shown() const { return test::describeRequest(dialogHost->dialogs.back()); }
};

TEST_F(PreferenceTileActionsTest, TheLanguagePickerListsEveryLanguageByItsOwnNameAndResetsToEnglish) {
    runTask(container->notifier(localePreferencesProvider).changeLocale(AppLocale::ru));
    runTask(container->future(translationsProvider));
    dialogHost->answers.push_back(DialogAnswer::reset());
    runTask(PreferenceTileActions::chooseLocale(*container));
    // The title is Russian because the picker was shown before the reset took effect. The closing
    // number is the index of the current language: counting from 0, Русский is 7.
    EXPECT_EQ(shown(), QStringLiteral("picker: Язык | English,العربية,Spanish,فارسی,Français,Indonesian,"
                                      "Portuguese (Brazil),Русский,Türkçe,中文 (中国),中文 (台湾) | 7"));
    EXPECT_EQ(container->read(localePreferencesProvider), AppLocale::en);

    dialogHost->answers.push_back(DialogAnswer::chosen(3));
    runTask(PreferenceTileActions::chooseLocale(*container));
    EXPECT_EQ(container->read(localePreferencesProvider), AppLocale::fa);
    runTask(PreferenceTileActions::chooseLocale(*container));
    EXPECT_EQ(container->read(localePreferencesProvider), AppLocale::fa) << "a dismissed picker changes nothing";
}

TEST_F(PreferenceTileActionsTest, TheThemeResetFollowsTheSystemNotTheDarkDefault) {
    runTask(container->notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::light));
    dialogHost->answers.push_back(DialogAnswer::reset());
    runTask(PreferenceTileActions::chooseThemeMode(*container));
    EXPECT_EQ(shown(), QStringLiteral("picker: Theme mode | System default,Light mode,Dark mode,Black mode | 1"));
    EXPECT_EQ(container->read(themePreferencesProvider), AppThemeMode::system);
    const auto preferences = container->read(sharedPreferencesProvider).requireValue();
    // The reset writes the value system to storage and does not just drop the stored key.
    EXPECT_EQ(preferences->getString(ThemePreferences::key), QStringLiteral("system"));

    dialogHost->answers.push_back(DialogAnswer::chosen(3));
    runTask(PreferenceTileActions::chooseThemeMode(*container));
    EXPECT_EQ(container->read(themePreferencesProvider), AppThemeMode::black);
    runTask(PreferenceTileActions::chooseThemeMode(*container));
    EXPECT_EQ(container->read(themePreferencesProvider), AppThemeMode::black);
}

TEST_F(PreferenceTileActionsTest, TheChosenCloseActionIsStored) {
    // Held to the end of the test so that the preference keeps a listener between the choices and
    // the reads.
    auto keep = container->listen(Preferences::actionAtClose, [](const auto*, const auto&) {});
    dialogHost->answers.push_back(DialogAnswer::chosen(1));
    runTask(PreferenceTileActions::chooseActionAtClosing(*container));
    EXPECT_EQ(container->read(Preferences::actionAtClose), ActionsAtClosing::hide);
    runTask(PreferenceTileActions::chooseActionAtClosing(*container));
    EXPECT_EQ(container->read(Preferences::actionAtClose), ActionsAtClosing::hide);
    ASSERT_EQ(dialogHost->dialogs.size(), 2u);
    EXPECT_EQ(std::get<dialog::ActionAtClosing>(dialogHost->dialogs[1]).current, ActionsAtClosing::hide);
}

struct AnalyticsCase {
    // The state the switch displayed before the tap; the action goes to its opposite.
    bool shownOn;
    QString logLine;
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class AnalyticsToggleTest : public PreferenceTileActionsTest, public testing::WithParamInterface<AnalyticsCase> {};

TEST_P(AnalyticsToggleTest, ActsOnTheShownState) {
    runTask(PreferenceTileActions::toggleAnalytics(*container, GetParam().shownOn));
    EXPECT_TRUE(logs->lines().contains(GetParam().logLine)) << logs->lines().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyticsToggleTest,
    testing::Values(AnalyticsCase{false, QStringLiteral("D AnalyticsController: analytics disabled — no-op")},
                    AnalyticsCase{true, QStringLiteral("D AnalyticsController: disabling analytics")}));

} // namespace
} // namespace zelno
