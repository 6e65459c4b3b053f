/*
 * Drives the dialog notifier and its neighbours against a fake dialog host. A test queues answers
 * in the host, calls a dialog method, and checks both the returned value and the request the host
 * recorded. The answers are used up in the order of the calls, so the order in which they are
 * queued is part of each test. The last two tests leave the host aside and check the state of the
 * checkbox notifier and the stored theme mode.
 */
#include "core/preferences/preferences.h"
#include "core/preferences/shared_preferences.h"
#include "fakes/fake_system_tray.h"
#include "fakes/fake_window.h"
#include "fakes/shell_fixture.h"
#include "features/common/data/dialog_notifier.h"
#include "features/common/notifier/bottom_sheets_notifier.h"
#include "features/common/notifier/dialog_checkbox_notifier.h"
#include "test_support.h"
#include "ui/theme/theme_preferences.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;

class DialogNotifierTest : public test::ShellFixture {
protected:
    void SetUp() override {
        test::ShellFixture::SetUp();
        // The fakes are passed as pointers to their port types, because that is the type the
        // providers hold.
        open({windowPortProvider.overrideWithValue(std::shared_ptr<WindowPort>(window)),
              systemTrayPortProvider.overrideWithValue(std::shared_ptr<SystemTrayPort>(tray))});
    }
    DialogNotifier& dialogs() { return container->notifier(dialogNotifierProvider); }

    std::shared_ptr<test::FakeWindow> window = std::make_shared<test::FakeWindow>();
    std::shared_ptr<test::FakeSystemTray> tray = std::make_shared<test::FakeSystemTray>();
};

TEST_F(DialogNotifierTest, WithoutAMountedRootNothingShowsAndYesNoIsNo) {
    // Detaching the host stands for an app whose root is not mounted. The calls below must still
    // finish, with a plain no where a question was asked.
    container->read(rootNavKeyProvider)->detach(dialogHost.get());
    EXPECT_FALSE(runTask(dialogs().showConfirmation(QStringLiteral("t"), QStringLiteral("m"))));
    EXPECT_FALSE(runTask(dialogs().showWarpLicense()));
    runTask(container->notifier(bottomSheetsNotifierProvider).showAddProfile(QStringLiteral("zelno://import/x")));
    EXPECT_TRUE(dialogHost->dialogs.empty());
    EXPECT_TRUE(dialogHost->sheets.empty());
}

TEST_F(DialogNotifierTest, ADismissedLicenseIsADeclineAndTheExperimentalNoticeNeverShows) {
    // No answer is queued for this call, which counts as a dismissal and so as a decline.
    EXPECT_FALSE(runTask(dialogs().showPsiphonLicense()));
    dialogHost->answers.push_back(DialogAnswer::accepted());
    EXPECT_TRUE(runTask(dialogs().showWarpLicense()));
    EXPECT_FALSE(container->read(hasExperimentalFeaturesProvider));
    // The notice answers yes without asking. The count below proves it: two dialogs were recorded,
    // and they belong to the two license calls.
    EXPECT_TRUE(runTask(dialogs().showExperimentalFeatureNotice()));
    // Stops the test if the count is wrong, since the next line reads the first element.
    ASSERT_EQ(dialogHost->dialogs.size(), 2u);
    EXPECT_EQ(test::describeRequest(dialogHost->dialogs[0]), QStringLiteral("license: ChainMode.psiphon"));
}

TEST_F(DialogNotifierTest, RadioResetGivesTheDefaultAndPickerResetRunsTheResetAndGivesNone) {
    dialogHost->answers.push_back(DialogAnswer::reset());
    const auto radio =
        runTask(dialogs().showSettingRadio<QString>({.title = QStringLiteral("Mode"),
                                                     .values = {QStringLiteral("a"), QStringLiteral("b")},
                                                     .selected = QStringLiteral("a"),
                                                     .defaultValue = QStringLiteral("a"),
                                                     .texts = {{QStringLiteral("b"), QStringLiteral("Bee")}}}));
    EXPECT_EQ(radio, QStringLiteral("a"));
    // The value b is shown with its own text, Bee, while a has none and appears as it is. The 0 at
    // the end is the position of the selected value.
    EXPECT_EQ(test::describeRequest(dialogHost->dialogs[0]), QStringLiteral("radio: Mode | a,Bee | 0"));

    // The picker is given no default value, so a reset runs the callback and returns nothing. The
    // counter shows that the callback ran exactly once and had finished before the result came
    // back.
    int resets = 0;
    dialogHost->answers.push_back(DialogAnswer::reset());
    const auto picked =
        runTask(dialogs().showSettingPicker<int>({.title = QStringLiteral("Pick"),
                                                  .selected = 2,
                                                  .options = {1, 2},
                                                  .getTitle = [](const int& v) { return QString::number(v); },
                                                  .onReset = [&resets]() -> QCoro::Task<> {
                                                      ++resets;
                                                      co_return;
                                                  }}));
    EXPECT_EQ(picked, std::nullopt);
    EXPECT_EQ(resets, 1);
    // The answer is a position and not a value: 0 picks the first option, which is 1, although 2
    // was selected before.
    dialogHost->answers.push_back(DialogAnswer::chosen(0));
    EXPECT_EQ(runTask(dialogs().showSettingPicker<int>({.title = QStringLiteral("Pick"),
                                                        .selected = 2,
                                                        .options = {1, 2},
                                                        .getTitle = [](const int& v) { return QString::number(v); }})),
              1);
}

TEST_F(DialogNotifierTest, TheInputDialogAppliesItsOkRule) {
    // The same answer object is queued twice with different text, so the two calls differ in
    // nothing but what was typed.
    DialogAnswer typed = DialogAnswer::accepted();
    typed.text = QStringLiteral("70000");
    dialogHost->answers.push_back(typed);
    SettingInputOptions<qint64> port{.title = QStringLiteral("Port"),
                                     .value = 2080,
                                     .mapTo = [](const QString& text) { return text.toLongLong(); },
                                     .validator = [](const QString& text) { return text.toInt() < 65536; }};
    // OK was pressed, but 70000 is not below 65536, so the validator refuses it and the caller
    // gets nothing instead of a number.
    EXPECT_EQ(runTask(dialogs().showSettingInput<qint64>(port)), std::nullopt);
    EXPECT_EQ(test::describeRequest(dialogHost->dialogs[0]), QStringLiteral("input: Port | 2080"));
    typed.text = QStringLiteral("8080");
    dialogHost->answers.push_back(typed);
    // 8080 passes the validator and comes back as a number through mapTo.
    EXPECT_EQ(runTask(dialogs().showSettingInput<qint64>(port)), 8080);
}

TEST_F(DialogNotifierTest, TheClosingQuestionAnswersWhatWasChosen) {
    DialogAnswer rememberedClose = DialogAnswer::accepted();
    rememberedClose.checked = true;
    // The three answers map to three results: accepting means exit, cancelling means hide, and
    // dismissing gives no answer at all. Cancel is thus a real choice here and must not be treated
    // like a dismissal.
    dialogHost->answers.push_back(rememberedClose);
    dialogHost->answers.push_back(DialogAnswer::cancelled());
    dialogHost->answers.push_back(DialogAnswer::dismissed());
    const std::optional<WindowClosingAnswer> close = runTask(dialogs().showWindowClosing());
    // The optional has to hold an answer before the lines below look into it.
    ASSERT_TRUE(close);
    EXPECT_EQ(close->action, ActionsAtClosing::exit);
    EXPECT_TRUE(close->remember);
    const std::optional<WindowClosingAnswer> hide = runTask(dialogs().showWindowClosing());
    ASSERT_TRUE(hide);
    EXPECT_EQ(hide->action, ActionsAtClosing::hide);
    EXPECT_FALSE(hide->remember);
    // Tests whether there is an answer, not which action it holds.
    EXPECT_FALSE(runTask(dialogs().showWindowClosing()));
}

TEST_F(DialogNotifierTest, AnswersOfTheClosingActionDialog) {
    // Position 2 in the list of actions is exit. The second call finds no queued answer and
    // returns nothing, so a caller can tell a dismissal from choosing ask again.
    dialogHost->answers.push_back(DialogAnswer::chosen(2));
    EXPECT_EQ(runTask(dialogs().showActionAtClosing(ActionsAtClosing::ask)), ActionsAtClosing::exit);
    EXPECT_EQ(runTask(dialogs().showActionAtClosing(ActionsAtClosing::ask)), std::nullopt);
}

TEST_F(DialogNotifierTest, ACustomAlertWithoutMessageShowsItsTitleAsBody) {
    // With no message the title moves into the body and the alert has no title, so the text is not
    // shown twice.
    runTask(dialogs().showCustomAlertFromErr(QStringLiteral("Failed"), std::nullopt));
    runTask(dialogs().showCustomAlertFromErr(QStringLiteral("Failed"), QStringLiteral("why")));
    EXPECT_EQ(test::describeRequest(dialogHost->dialogs[0]), QStringLiteral("alert: <none> | Failed"));
    EXPECT_EQ(test::describeRequest(dialogHost->dialogs[1]), QStringLiteral("alert: Failed | why"));
}

TEST_F(DialogNotifierTest, TogglingACheckboxValueAgainMovesItToTheEnd) {
    const std::vector<config::Protocol> initial{config::tls, config::http};
    const auto& provider = dialogCheckboxNotifierProvider(initial);
    // The subscription keeps the provider in use between the two updates, so both work on the same
    // state.
    auto keep = container->listen(provider, [](const auto*, const auto&) {});
    // Starting from tls, http, the first update takes tls out and leaves http. The second adds it
    // at the end, giving http, tls, so the original position is not restored.
    container->notifier(provider).update(config::tls);
    container->notifier(provider).update(config::tls);
    EXPECT_EQ(container->read(provider), (std::vector<config::Protocol>{config::http, config::tls}));
}

TEST_F(DialogNotifierTest, ThemeModeIsDarkWhenNothingOrNothingKnownIsStored) {
    EXPECT_EQ(container->read(themePreferencesProvider), AppThemeMode::dark);
    const auto preferences = container->read(sharedPreferencesProvider).requireValue();
    // Writes an unknown name straight to the store, past the notifier. The provider therefore has
    // to be invalidated before the next read looks at the stored text again.
    runTask(preferences->setString(ThemePreferences::key, QStringLiteral("sepia")));
    container->invalidate(themePreferencesProvider);
    EXPECT_EQ(container->read(themePreferencesProvider), AppThemeMode::dark);
    // Going through the notifier changes both the stored name and the current state, so no
    // invalidation is needed this time.
    runTask(container->notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::black));
    EXPECT_EQ(preferences->getString(ThemePreferences::key), QStringLiteral("black"));
    EXPECT_EQ(container->read(themePreferencesProvider), AppThemeMode::black);
}

} // namespace
} // namespace zelno
