/*
 * Fires a simulated close button and checks what the window, the dialogs and the app's exit do for
 * the stored close action. `start` opens the store, lets the window notifier finish building and
 * only then puts the close handler over the same container. From there a test fires
 * `WindowEvent::close` and reads the results from the fakes. The last test takes the handler away
 * again to show what the notifier does by itself.
 */
#include "core/preferences/preferences.h"
#include "fakes/desktop_fixture.h"
#include "fakes/fake_dialog_host.h"
#include "features/common/data/dialog_host.h"
#include "features/window/notifier/window_close_handler.h"
#include "features/window/notifier/window_notifier.h"

namespace zelno {
namespace {

using test::runTask;

class WindowCloseHandlerTest : public test::DesktopFixture {
protected:
    // The window shown over `store` and the close handler in place; with `mounted`, a root navigator that can show
    // dialogs.
    void start(const QByteArray& store, bool mounted) {
        open(store);
        runTask(container->future(windowNotifierProvider));
        handler = std::make_unique<WindowCloseHandler>(*container);
        if (mounted)
            container->read(rootNavKeyProvider)->attach(dialogs);
    }
    void TearDown() override {
        // Built from the fixture's container, the handler has to go before the fixture's own
        // teardown runs.
        handler.reset();
        test::DesktopFixture::TearDown();
    }
    QStringList shownDialogs() const {
        QStringList shown;
        for (const DialogRequest& request : dialogs->dialogs)
            shown << test::describeRequest(request);
        return shown;
    }

    std::shared_ptr<test::FakeDialogHost> dialogs = std::make_shared<test::FakeDialogHost>();
    std::unique_ptr<WindowCloseHandler> handler;
};

struct CloseCase {
    const char* name;
    const char* store;
    bool mounted;
    // The window's last call, "left" when the app ended.
    const char* outcome;
    // Descriptions of the dialogs shown, in order; empty when the press must not ask.
    QStringList dialogs;
};

class CloseActionTest : public WindowCloseHandlerTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseActionTest, TheCloseButtonDoesWhatTheCloseActionSays) {
    start(GetParam().store, GetParam().mounted);
    window->fire(WindowEvent::close);
    // A set exit code wins over the window's calls, so whatever the window was told while leaving
    // does not matter. `last()` needs a recorded call, and building the notifier has already left
    // some.
    const auto outcome = [&] { return exit->code ? QStringLiteral("left") : window->calls.last(); };
    // The result is dropped on purpose: after a timeout the two checks below fail with the actual
    // values. For askDismissed the outcome is "show" even before the press, so there it is the
    // dialog list that proves the press was handled.
    test::waitUntil(
        [&] { return outcome() == QString::fromUtf8(GetParam().outcome) && shownDialogs() == GetParam().dialogs; });
    EXPECT_EQ(outcome(), QString::fromUtf8(GetParam().outcome));
    EXPECT_EQ(shownDialogs(), GetParam().dialogs);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, CloseActionTest,
    testing::Values(CloseCase{"exit", R"({"action_at_close": "exit"})", true, "left", {}},
                    CloseCase{"hide", R"({"action_at_close": "hide"})", true, "hide", {}},
                    // The question's dismissal leaves the window as it is; its Hide and Close act themselves.
                    CloseCase{"askDismissed", "{}", true, "show", {"windowClosing"}},
                    CloseCase{"exitBeforeTheRootIsMounted", R"({"action_at_close": "exit"})", false, "hide", {}},
                    CloseCase{"askBeforeTheRootIsMounted", "{}", false, "hide", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowCloseHandlerTest, PressingCloseAgainWhileTheQuestionIsOpenAsksOnce) {
    start("{}", true);
    // Keeps the first question open, so that the second press arrives while it is still
    // unanswered.
    dialogs->holdOpen = std::make_shared<Completion<void>>();
    // In this dialog the cancelled answer is Hide, which is why the window is expected to
    // disappear further down.
    dialogs->answers.push_back(DialogAnswer::cancelled());
    window->fire(WindowEvent::close);
    window->fire(WindowEvent::close);
    EXPECT_EQ(shownDialogs(), QStringList{QStringLiteral("windowClosing")});

    // Hide answers the question; the next press asks again.
    std::exchange(dialogs->holdOpen, nullptr)->complete();
    // The third press must wait until the first question is fully dealt with, or it would count as
    // another press during it.
    ASSERT_TRUE(test::waitUntil([&] { return !window->visible; }));
    window->fire(WindowEvent::close);
    EXPECT_EQ(shownDialogs().size(), 2);
}

TEST_F(WindowCloseHandlerTest, ARememberedHideIsStoredAndHides) {
    start("{}", true);
    DialogAnswer hide = DialogAnswer::cancelled();
    // The tick is what makes the choice last; the answer itself is still the cancelled one, Hide.
    hide.checked = true;
    dialogs->answers.push_back(hide);
    window->fire(WindowEvent::close);
    test::waitUntil([&] { return container->read(Preferences::actionAtClose) == ActionsAtClosing::hide; });
    EXPECT_EQ(container->read(Preferences::actionAtClose), ActionsAtClosing::hide);
    EXPECT_EQ(window->calls.last(), QStringLiteral("hide"));
    EXPECT_FALSE(window->visible);
}

TEST_F(WindowCloseHandlerTest, WithoutTheHandlerTheCloseButtonHides) {
    // With "exit" stored, a window that hides can only be following the notifier's own behaviour,
    // not the preference.
    start(R"({"action_at_close": "exit"})", true);
    handler.reset();
    window->fire(WindowEvent::close);
    EXPECT_EQ(window->calls.last(), QStringLiteral("hide"));
    EXPECT_FALSE(exit->code);
}

} // namespace
} // namespace zelno
