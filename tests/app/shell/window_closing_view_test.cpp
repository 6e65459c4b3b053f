/*
 * Drives the app's close question end to end, with fakes standing in for the window, tray and exit
 * ports. Each test that runs calls start(), which puts the fakes into the container and shows a
 * real App over it, then fires a close event on the fake window. The answer is given by clicking
 * the dialog's own buttons. Results are read back from the fakes and the stored preference, mostly
 * by polling, since the effects may arrive after the click returns.
 */
#include "app/feature_composition.h"
#include "app/shell/app.h"
#include "app/shell/root_host.h"
#include "core/preferences/preferences.h"
#include "fakes/fake_app_exit.h"
#include "fakes/fake_system_tray.h"
#include "fakes/fake_window.h"
#include "fakes/shell_fixture.h"
#include "features/window/notifier/window_notifier.h"
#include "test_support.h"
#include "ui/dialog_card.h"
#include "ui/theme/theme_preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;
using test::waitUntil;

// The root component in place over a fake window: its close button goes through the app's close handling.
class WindowClosingViewTest : public test::ShellFixture {
protected:
    void start() {
        open({appResumeActionProvider.overrideWithValue([] {}),
              windowPortProvider.overrideWithValue(std::shared_ptr<WindowPort>(window)),
              systemTrayPortProvider.overrideWithValue(std::shared_ptr<SystemTrayPort>(tray)),
              appExitPortProvider.overrideWithValue(std::shared_ptr<AppExitPort>(exit))});
        runTask(container->future(windowNotifierProvider));
        runTask(container->notifier(Preferences::introCompleted).update(true));
        // Only the dialogs are taken from the full feature composition; the other members keep
        // their defaults.
        app = std::make_unique<App>(*container, Composition{.dialogs = featureComposition().dialogs});
        app->resize(1280, 900);
        app->show();
        ASSERT_TRUE(waitUntil([&] { return app->root()->shell() != nullptr; }));
    }
    // The App was built over *container, so it is destroyed before the fixture's own teardown
    // runs.
    void TearDown() override {
        app.reset();
        test::ShellFixture::TearDown();
    }
    QList<DialogCard*> cards() const { return app->findChildren<DialogCard*>(); }
    // Matches the whole text but ignores case, and returns null when nothing matches, so a test
    // can poll it until the dialog appears.
    QPushButton* button(const QString& text) const {
        for (QPushButton* found : app->findChildren<QPushButton*>())
            if (found->text().compare(text, Qt::CaseInsensitive) == 0)
                return found;
        return nullptr;
    }

    // The container shares ownership of these same objects, so what the app does to its ports
    // shows up here.
    std::shared_ptr<test::FakeWindow> window = std::make_shared<test::FakeWindow>();
    std::shared_ptr<test::FakeSystemTray> tray = std::make_shared<test::FakeSystemTray>();
    std::shared_ptr<test::FakeAppExit> exit = std::make_shared<test::FakeAppExit>();
    std::unique_ptr<App> app;
};

TEST_F(WindowClosingViewTest, TwoPressesAskOnceAndARememberedHideIsStoredAndHides) {
    start();
    window->fire(WindowEvent::close);
    window->fire(WindowEvent::close);
    ASSERT_TRUE(waitUntil([&] { return !cards().isEmpty() && cards().first()->isVisible(); }));
    // The predicate is never true, so this spends the full 100 ms, giving a second card time to
    // appear before the count is checked.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(cards().first()->title()->text(), QStringLiteral("Hide or exit the application?"));

    auto* remember = app->findChild<QCheckBox*>();
    ASSERT_NE(remember, nullptr);
    EXPECT_EQ(remember->text(), QStringLiteral("Remember my choice"));
    remember->setChecked(true);
    button(QStringLiteral("Hide"))->click();
    ASSERT_TRUE(waitUntil([&] { return container->read(Preferences::actionAtClose) == ActionsAtClosing::hide; }));
    EXPECT_FALSE(window->visible);
    EXPECT_FALSE(exit->code);

    // Remembered: the next press hides without asking.
    runTask(container->notifier(windowNotifierProvider).show());
    // The window was shown again just above; otherwise the wait below could pass on the earlier
    // hide.
    window->fire(WindowEvent::close);
    ASSERT_TRUE(waitUntil([&] { return !window->visible; }));
    EXPECT_TRUE(cards().isEmpty());
}

TEST_F(WindowClosingViewTest, CloseEndsTheApp) {
    start();
    window->fire(WindowEvent::close);
    ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Close")) != nullptr; }));
    button(QStringLiteral("Close"))->click();
    // The destroyed flags are checked without a further wait, so both must be set by the time the
    // exit code is.
    ASSERT_TRUE(waitUntil([&] { return exit->code.has_value(); }));
    EXPECT_TRUE(tray->destroyed);
    EXPECT_TRUE(window->destroyed);
    // The remember box was left unticked, so the choice applies once and the preference stays at
    // ask.
    EXPECT_EQ(container->read(Preferences::actionAtClose), ActionsAtClosing::ask);
}

// Pictures of the closing question for looking at, written only when ZELNO_SHOTS_DIR names a folder.
TEST_F(WindowClosingViewTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    start();
    window->fire(WindowEvent::close);
    ASSERT_TRUE(waitUntil([&] { return !cards().isEmpty(); }));
    // One open question is pictured in two themes at two sizes, giving four files; names end in
    // the width, 1280 or 400.
    for (const auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
        runTask(container->notifier(themePreferencesProvider).changeThemeMode(mode));
        for (const QSize size : {QSize(1280, 900), QSize(400, 800)}) {
            app->resize(size);
            // Lets the new theme and size settle for 300 ms before the grab.
            waitUntil([] { return false; }, std::chrono::milliseconds(300));
            app->grab().save(
                QDir(folder).filePath(QStringLiteral("window-closing-%1-%2.png").arg(nameOf(mode)).arg(size.width())));
        }
    }
}

} // namespace
} // namespace zelno
