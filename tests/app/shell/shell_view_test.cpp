/*
 * Runs the real App window on a test container and checks what a user would see: pixels, keyboard
 * focus, widget texts and the router's location. A test starts the window through a fixture,
 * drives it with simulated keys, clicks or preference changes, then waits for the event loop to
 * bring the result about. Dialog tests hold the task returned by the dialog notifier, act on the
 * overlay found by object name, and finish the task to read its value. The parameterised suites
 * derive from the same fixture and vary width, locale, dialog or arrow direction. The container
 * has to be opened and its preferences stored before App is built on it, and App has to be gone
 * before the container is torn down.
 */
#include "app/feature_composition.h"
#include "app/router/router_notifier.h"
#include "app/shell/adaptive_layout.h"
#include "app/shell/app.h"
#include "app/shell/root_host.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "fakes/shell_fixture.h"
#include "features/common/data/dialog_notifier.h"
#include "features/common/notifier/active_breakpoint_notifier.h"
#include "features/common/notifier/bottom_sheets_notifier.h"
#include "features/intro/view/intro_page.h"
#include "qstring_printer.h"
#include "test_support.h"
#include "ui/snapshot_fade.h"
#include "ui/theme/theme_preferences.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;
using test::waitUntil;

// Owns the window under test and the small helpers the suites below share. The helpers reach
// through the app pointer, so they may be called once start or a similar setup has built it.
class ShellViewTest : public test::ShellFixture {
protected:
    // Opens the container, stores the intro flag, builds App and waits for the shell. It returns
    // void because ASSERT_TRUE leaves the function with a bare return.
    void start(bool introCompleted = true) {
        // The override replaces the resume action with a counter, so a test can tell how often the
        // app asked for it. It captures the fixture, which outlives the container.
        open({appResumeActionProvider.overrideWithValue([this] { ++resumes; })});
        // Stored before App exists, so the window's first routing already sees the flag.
        runTask(container->notifier(Preferences::introCompleted).update(introCompleted));
        // Takes the dialogs of the real composition and leaves its pages out. The page area then
        // has a plain background, which is what the pixel checks read.
        app = std::make_unique<App>(*container, Composition{.dialogs = featureComposition().dialogs});
        // The view takes the place of the test's fake as the root navigator.
        app->resize(1000, 700);
        // The shell comes after the window is shown, not with it, hence the wait on the next line.
        // Helpers such as navigation() dereference the shell and need that wait to have succeeded.
        app->show();
        ASSERT_TRUE(waitUntil([&] { return app->root()->shell() != nullptr; }));
    }
    void TearDown() override {
        // App was built on the fixture's container, so it is destroyed before the base class takes
        // its own state down.
        app.reset();
        // The layout direction belongs to QApplication and outlives the window. Without the reset,
        // a test that switched to Arabic or Persian would leave the next one mirrored.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        test::ShellFixture::TearDown();
    }
    void resizeTo(int width) {
        app->resize(width, 800);
        QApplication::processEvents();
        // The condition is false throughout, so this is a plain pause of 50 ms that gives the
        // layout time to follow the new width. Its result is ignored on purpose.
        waitUntil([&] { return false; }, std::chrono::milliseconds(50));
    }
    // Looked up afresh on each call rather than stored, so a test does not hold on to a navigation
    // widget across a change of layout or language.
    ShellNavigation* navigation() { return app->root()->shell()->navigation(); }
    Router& router() { return *container->read(routerNotifierProvider); }
    // Samples the page's background 20 pixels in from the right edge at half height, for example
    // (980, 350) in a 1000 by 700 picture. The grab is of the whole window, so a fade lying over
    // the page is part of the colour.
    QColor pixelOfPage() {
        const QImage image = app->grab().toImage();
        return image.pixelColor(image.width() - 20, image.height() / 2);
    }
    // Null while no dialog is up, which is why tests wait for it before they use it and why a null
    // result also serves as proof that a dialog has closed.
    QWidget* overlay() { return app->findChild<QWidget*>(QStringLiteral("dialogOverlay")); }

    std::unique_ptr<App> app;
    // Number of times the overridden resume action ran in this test; it counts in tests that open
    // the container through start().
    int resumes = 0;
};

// A window width and what the navigation is expected to look like at it; footer tells whether the
// stats card exists at all.
struct LayoutCase {
    int width;
    ShellNavigation::Mode mode;
    int destinations;
    bool footer;
};

class LayoutClassTest : public ShellViewTest, public testing::WithParamInterface<LayoutCase> {};

// The window starts 1000 wide and is then resized, so this checks that a living shell changes its
// navigation, not just that it starts with the right one.
TEST_P(LayoutClassTest, TheNavigationFollowsTheWidth) {
    start();
    resizeTo(GetParam().width);
    ASSERT_TRUE(waitUntil([&] { return navigation()->mode() == GetParam().mode; }));
    EXPECT_EQ(navigation()->destinationCount(), GetParam().destinations);
    // findChild gives null when the card is absent, so the pointer itself answers whether there is
    // a footer. Its width is compared only in the case that has one.
    const auto* footer = navigation()->findChild<QFrame*>(QStringLiteral("statsCard"));
    EXPECT_EQ(footer != nullptr, GetParam().footer);
    if (footer) {
        EXPECT_EQ(footer->width(), ShellNavigation::footerWidth);
    }
}

// The widths sit in pairs on both sides of an edge: 599 is still a bottom bar and 600 a rail, 839
// is still a rail and 840 the extended rail with the footer. Moving an edge by one pixel fails a
// case.
INSTANTIATE_TEST_SUITE_P(Edges, LayoutClassTest,
                         testing::Values(LayoutCase{599, ShellNavigation::Mode::bottomBar, 2, false},
                                         LayoutCase{600, ShellNavigation::Mode::rail, 4, false},
                                         LayoutCase{839, ShellNavigation::Mode::rail, 4, false},
                                         LayoutCase{840, ShellNavigation::Mode::extendedRail, 4, true}));

// Notes what the window held when it was first drawn.
class FirstPaint final : public QObject {
public:
    // Run at the first paint event seen and emptied by it.
    std::function<void()> onPaint;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // std::exchange empties the member before the callback runs, so a paint caused from inside
        // the callback, or a later one, does not run it again.
        if (event->type() == QEvent::Paint && onPaint)
            std::exchange(onPaint, nullptr)();
        // False lets the event go on to the window, which still has to paint itself.
        return false;
    }
};

// Repeats the steps of start() by hand because the filter must be in place before show(); after
// start() the first frame would already be over.
TEST_F(ShellViewTest, TheFirstFrameShowsABlankPageAndTheLayoutClassFollowsIt) {
    open({appResumeActionProvider.overrideWithValue([] {})});
    runTask(container->notifier(Preferences::introCompleted).update(true));
    app = std::make_unique<App>(*container, Composition{.dialogs = featureComposition().dialogs});
    QString firstContent;
    // Begins as a value the test does not expect. The later comparison with nullopt can then
    // succeed only if the callback ran and read the provider.
    std::optional<Breakpoints> firstLayoutClass = Breakpoints::mobile;
    FirstPaint firstPaint;
    firstPaint.onPaint = [&] {
        // Both values are copied out during the paint, since the content and the layout class have
        // moved on by the time the shell is there.
        firstContent = app->root()->content()->objectName();
        firstLayoutClass = container->read(activeBreakpointNotifierProvider);
    };
    app->installEventFilter(&firstPaint);
    app->resize(1000, 700);
    app->show();
    ASSERT_TRUE(waitUntil([&] { return app->root()->shell() != nullptr; }));
    EXPECT_EQ(firstContent, QStringLiteral("blankPage"));
    EXPECT_EQ(firstLayoutClass, std::nullopt);
    // The same provider that was empty at the first frame has its class now, for a window 1000
    // wide.
    EXPECT_EQ(container->read(activeBreakpointNotifierProvider), Breakpoints::desktop);
}

// The count is compared with its value after the start, because whether the app is active by then
// depends on the platform the test runs on.
TEST_F(ShellViewTest, EachReturnToTheForegroundSetsTheCoreUpAgainAndIsLogged) {
    start();
    const int atStart = resumes;
    // An application that is already active has been resumed once by now; one that is not active
    // has not been resumed yet.
    EXPECT_EQ(atStart, QGuiApplication::applicationState() == Qt::ApplicationActive ? 1 : 0);
    // The signals are emitted by hand, so the handlers run without the platform changing its
    // state. Going inactive adds a log line and coming back adds exactly one resume.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(resumes, atStart + 1);
    EXPECT_TRUE(logs->lines().contains(QStringLiteral("I App: current app state AppLifecycleState.inactive")))
        << logs->lines().join(u'\n').toStdString();
}

// Covers both meanings of a click on a destination: from another branch it brings back the place
// last shown there, and on the current branch it goes to the branch's root.
TEST_F(ShellViewTest, TappingTheCurrentDestinationResetsItsBranch) {
    start();
    router().go(QStringLiteral("/settings/dns-options"));
    ASSERT_EQ(router().current()->location, QStringLiteral("/settings/dns-options"));
    // Leaves settings while it is two levels deep. The next click has to return to
    // /settings/dns-options, not to /settings.
    navigation()->destination(0)->click();
    EXPECT_EQ(router().current()->location, QStringLiteral("/home"));
    navigation()->destination(1)->click();
    EXPECT_EQ(router().current()->location, QStringLiteral("/settings/dns-options"));
    // The same destination a second time, now that it is the current one, drops the sub-page.
    navigation()->destination(1)->click();
    EXPECT_EQ(router().current()->location, QStringLiteral("/settings"));
}

// Dismissing is an answer too: the pending task finishes, with false for a confirmation and with
// nullopt for a picker.
TEST_F(ShellViewTest, EscapeAndAClickOutsideCloseADialogWithNone) {
    start();
    auto& dialogs = container->notifier(dialogNotifierProvider);
    auto confirmation = dialogs.showConfirmation(QStringLiteral("Title"), QStringLiteral("Message"));
    ASSERT_TRUE(waitUntil([&] { return overlay() != nullptr && overlay()->isVisible(); }));
    // The key goes to the focused widget, as it would from a keyboard, and to the overlay itself
    // when nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : overlay(), Qt::Key_Escape);
    EXPECT_FALSE(runTask(std::move(confirmation)));

    auto picker = dialogs.showSettingPicker<QString>({.title = QStringLiteral("Pick"),
                                                      .selected = QStringLiteral("b"),
                                                      .options = {QStringLiteral("a"), QStringLiteral("b")},
                                                      .getTitle = [](const QString& value) { return value; }});
    ASSERT_TRUE(waitUntil([&] { return overlay() != nullptr && overlay()->isVisible(); }));
    // A point in the overlay's corner, clear of the dialog's card. A click inside the card would
    // not count as one outside the dialog.
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(runTask(std::move(picker)), std::nullopt);
}

// The titles are upper case and the values lower case, so the final check shows that the task
// returns the option itself and not the text on its row.
TEST_F(ShellViewTest, ChoosingAPickerRowClosesWithItsValue) {
    start();
    auto picker = container->notifier(dialogNotifierProvider)
                      .showSettingPicker<QString>({.title = QStringLiteral("Pick"),
                                                   .selected = QStringLiteral("b"),
                                                   .options = {QStringLiteral("a"), QStringLiteral("b")},
                                                   .getTitle = [](const QString& value) { return value.toUpper(); }});
    ASSERT_TRUE(waitUntil([&] { return overlay() != nullptr; }));
    auto* row = overlay()->findChild<QRadioButton*>(QStringLiteral(""), Qt::FindChildrenRecursively);
    ASSERT_NE(row, nullptr);
    // The first option's row, while the second is the selected one: the click changes the choice.
    EXPECT_EQ(row->text(), QStringLiteral("A"));
    row->click();
    EXPECT_EQ(runTask(std::move(picker)), QStringLiteral("a"));
}

// The accent is the same in both themes, so one expected colour serves both rounds.
TEST_F(ShellViewTest, APickerMarksItsChoiceInTheAccentColourInBothThemes) {
    start();
    const QColor accent(0x00, 0xC8, 0x53);
    for (const auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
        runTask(container->notifier(themePreferencesProvider).changeThemeMode(mode));
        auto picker = container->notifier(dialogNotifierProvider)
                          .showSettingPicker<QString>({.title = QStringLiteral("Pick"),
                                                       .selected = QStringLiteral("b"),
                                                       .options = {QStringLiteral("a"), QStringLiteral("b")},
                                                       .getTitle = [](const QString& value) { return value; }});
        ASSERT_TRUE(waitUntil([&] { return overlay() != nullptr && overlay()->isVisible(); }));
        const auto rows = overlay()->findChildren<QRadioButton*>();
        ASSERT_EQ(rows.size(), 2);
        // Asks the row's own style where it draws the indicator and reads the middle pixel of that
        // rectangle, so the check does not depend on the row's size or padding.
        const auto indicatorCentre = [](QRadioButton* row) {
            QStyleOptionButton option;
            option.initFrom(row);
            const QRect indicator = row->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, row);
            return row->grab().toImage().pixelColor(indicator.center());
        };
        // Row 1 holds the option "b", which was passed as selected; row 0 must differ from it in
        // the same place.
        EXPECT_EQ(indicatorCentre(rows.at(1)), accent) << nameOf(mode).toStdString();
        EXPECT_NE(indicatorCentre(rows.at(0)), accent) << nameOf(mode).toStdString();
        // The dialog is closed and its task finished within the round, so the next theme's
        // overlay() cannot find this one.
        QTest::keyClick(overlay(), Qt::Key_Escape);
        EXPECT_EQ(runTask(std::move(picker)), std::nullopt);
    }
}

// Unticked: a rounded square outline in the muted text colour. Ticked: filled with the accent, with a check mark in
// the colour drawn on the accent. Disabled: the outline dimmed.
TEST_F(ShellViewTest, CheckboxesTickInTheAccentColourInBothThemes) {
    start();
    const QColor accent(0x00, 0xC8, 0x53);
    // The colours expected in one theme: the outline of an unticked box and the mark drawn on the
    // accent. The accent itself does not vary.
    struct Colours {
        AppThemeMode mode;
        QColor muted;
        QColor onAccent;
    };
    for (const Colours& theme : {Colours{AppThemeMode::dark, QColor(0xB3, 0xB3, 0xB3), Qt::black},
                                 Colours{AppThemeMode::light, QColor(0x41, 0x49, 0x41), Qt::black}}) {
        const std::string name = nameOf(theme.mode).toStdString();
        runTask(container->notifier(themePreferencesProvider).changeThemeMode(theme.mode));
        // Opens with a single value selected; the dialog has six boxes and the one at index 2
        // stands for that value. The two assertions on isChecked() guard this, since the colour
        // checks mean nothing on the wrong box.
        auto dialog = container->notifier(dialogNotifierProvider)
                          .showSettingCheckbox(QStringLiteral("Block"), {config::quic}, {});
        ASSERT_TRUE(waitUntil([&] { return overlay() != nullptr && overlay()->isVisible(); }));
        const auto boxes = overlay()->findChildren<QCheckBox*>();
        ASSERT_EQ(boxes.size(), 6);
        QCheckBox* ticked = boxes.at(2);
        QCheckBox* unticked = boxes.at(0);
        ASSERT_TRUE(ticked->isChecked());
        ASSERT_FALSE(unticked->isChecked());
        // The indicator's rectangle in the box's own coordinates, as its style lays it out. The
        // three helpers below use it to index into a grab of the same box.
        const auto indicatorOf = [](QCheckBox* box) {
            QStyleOptionButton option;
            option.initFrom(box);
            return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        };
        // The middle of the left edge is outline; a point inside near the top left corner is fill, clear of the mark.
        const auto edge = [&](QCheckBox* box) {
            // Half way down the side, away from the rounded corners, where the outline's colour is
            // not blended with the background.
            const QRect indicator = indicatorOf(box);
            return box->grab().toImage().pixelColor(indicator.left(), indicator.center().y());
        };
        const auto fill = [&](QCheckBox* box) {
            const QRect indicator = indicatorOf(box);
            return box->grab().toImage().pixelColor(indicator.topLeft() + QPoint(3, 4));
        };
        // Searches the indicator for one pixel of exactly this colour, which spares the test from
        // knowing where the check mark's strokes run. The bounds are inclusive because QRect's
        // bottom() and right() are the last row and column inside it.
        const auto showsColour = [&](QCheckBox* box, const QColor& colour) {
            const QImage image = box->grab().toImage();
            const QRect indicator = indicatorOf(box);
            for (int y = indicator.top(); y <= indicator.bottom(); ++y)
                for (int x = indicator.left(); x <= indicator.right(); ++x)
                    if (image.pixelColor(x, y) == colour)
                        return true;
            return false;
        };

        EXPECT_EQ(edge(unticked), theme.muted) << name;
        EXPECT_FALSE(showsColour(unticked, accent)) << name;
        EXPECT_EQ(edge(ticked), accent) << name;
        EXPECT_EQ(fill(ticked), accent) << name;
        EXPECT_TRUE(showsColour(ticked, theme.onAccent)) << name;
        // Disabled directly on the widget, which leaves the dialog's selection alone; the outline
        // must then no longer have the plain muted colour.
        unticked->setEnabled(false);
        EXPECT_NE(edge(unticked), theme.muted) << name;

        QTest::keyClick(overlay(), Qt::Key_Escape);
        EXPECT_EQ(runTask(std::move(dialog)), std::nullopt) << name;
    }
}

// A refused text leaves the dialog open: the same field and button are used again for the second
// attempt, and the task finishes with that one.
TEST_F(ShellViewTest, TheTextDialogRefusesAnEmptyTextAndReturnsItTrimmed) {
    start();
    auto text =
        container->notifier(dialogNotifierProvider).showSettingText(QStringLiteral("Domain"), [](const QString&) {
            // The validator has no objection to whatever it is given, so the error shown for the
            // empty text comes from the dialog's own check.
            return std::nullopt;
        });
    ASSERT_TRUE(waitUntil([&] { return overlay() != nullptr; }));
    auto* field = overlay()->findChild<QLineEdit*>();
    QPushButton* okButton = nullptr;
    // Found by its text, so the order of the buttons in the row does not matter here.
    for (auto* button : overlay()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("OK"))
            okButton = button;
    }
    ASSERT_NE(okButton, nullptr);
    okButton->click();
    auto* error = overlay()->findChild<QLabel*>(QStringLiteral("fieldError"));
    ASSERT_NE(error, nullptr);
    // Asks whether the label would be visible within the overlay, so a label that exists but is
    // hidden fails.
    EXPECT_TRUE(error->isVisibleTo(overlay()));
    EXPECT_EQ(error->text(), QStringLiteral("Can not be empty"));
    // Spaces on both sides, so the result "x" shows trimming at either end.
    field->setText(QStringLiteral(" x "));
    okButton->click();
    EXPECT_EQ(runTask(std::move(text)), QStringLiteral("x"));
}

// A QSlider left to itself changes its value on Up and Down. Here the vertical arrows belong to
// moving the focus, and the value has to stay as it was.
TEST_F(ShellViewTest, TheSliderSwallowsUpAndMovesOnWithDown) {
    start();
    auto slider = container->notifier(dialogNotifierProvider)
                      .showSettingSlider(QStringLiteral("Interval"), 10, {},
                                         [](double value) { return QString::number(value, 'f', 2); });
    ASSERT_TRUE(waitUntil([&] { return overlay() != nullptr; }));
    auto* bar = overlay()->findChild<QSlider*>();
    bar->setFocus();
    const int before = bar->value();
    QTest::keyClick(bar, Qt::Key_Up);
    // Up is swallowed: neither the value nor the focus moves.
    EXPECT_EQ(bar->value(), before);
    EXPECT_TRUE(bar->hasFocus());
    QTest::keyClick(bar, Qt::Key_Down);
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    // Down leaves the slider for the first button of the row beneath it.
    EXPECT_EQ(focused->text(), QStringLiteral("Reset"));
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_EQ(runTask(std::move(slider)), std::nullopt);
}

// The setting dialogs' buttons read as every other dialog's: in the catalogue's words of the language in use, in its
// capitalisation, not the toolkit's own words in capitals.
struct ButtonRowCase {
    // Becomes part of the test's name through the name generator, so it has to consist of letters
    // and digits and be unique within the suite.
    const char* name;
    AppLocale locale;
    // Opens the dialog and finishes when it closes. The dialog's own result is dropped, so dialogs
    // with different result types fit one signature.
    std::function<QCoro::Task<>(DialogNotifier& dialogs)> open;
    // The expected texts in the order findChildren returns the buttons; the whole list is
    // compared, so an extra or swapped button fails.
    QStringList buttons;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const ButtonRowCase& value, std::ostream* out) {
    *out << value.name;
}

// Adapts a dialog with a typed result to the plain task a ButtonRowCase holds. The coroutine keeps
// the inner task alive until the dialog has closed.
QCoro::Task<> openUrlInput(DialogNotifier& dialogs) {
    SettingInputOptions<QString> options{.title = QStringLiteral("Connection test URL"),
                                         .value = QStringLiteral("http://captive.apple.com/hotspot-detect.html")};
    auto shown = dialogs.showSettingInput<QString>(std::move(options));
    co_await std::move(shown);
}

// The same adapter for the slider dialog.
QCoro::Task<> openIntervalSlider(DialogNotifier& dialogs) {
    auto shown = dialogs.showSettingSlider(QStringLiteral("Interval"), 10, {}, {});
    co_await std::move(shown);
}

class DialogButtonRowTest : public ShellViewTest, public testing::WithParamInterface<ButtonRowCase> {};

// The locale is set and its translations have finished loading before the dialog opens, since the
// button texts are read from the dialog as it was opened.
TEST_P(DialogButtonRowTest, ReadsInTheCataloguesWords) {
    start();
    runTask(container->notifier(localePreferencesProvider).changeLocale(GetParam().locale));
    runTask(container->future(translationsProvider));
    auto dialog = GetParam().open(container->notifier(dialogNotifierProvider));
    ASSERT_TRUE(waitUntil([&] { return overlay() != nullptr; }));
    QStringList buttons;
    for (const QPushButton* button : overlay()->findChildren<QPushButton*>())
        buttons << button->text();
    EXPECT_EQ(buttons, GetParam().buttons);
    QTest::keyClick(overlay(), Qt::Key_Escape);
    // Finishes the task after Escape, so no coroutine is left waiting when the window and the
    // container go.
    runTask(std::move(dialog));
}

// English appears with two kinds of dialog, which must agree with each other. The Spanish case
// shows that the words follow the language, "Aceptar" in place of "OK".
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogButtonRowTest,
    testing::Values(ButtonRowCase{"UrlInput", AppLocale::en, openUrlInput, {"Reset", "Cancel", "OK"}},
                    ButtonRowCase{"Slider", AppLocale::en, openIntervalSlider, {"Reset", "Cancel", "OK"}},
                    ButtonRowCase{
                        "UrlInputInSpanish", AppLocale::es, openUrlInput, {"Restablecer", "Cancelar", "Aceptar"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An alert opens with the keyboard on its button, not on its message, so Return closes it.
struct AlertCase {
    const char* name;
    // Opens the alert; the task finishes when the alert is closed.
    std::function<QCoro::Task<>(DialogNotifier& dialogs)> open;
};

class AlertKeysTest : public ShellViewTest, public testing::WithParamInterface<AlertCase> {};

TEST_P(AlertKeysTest, OpensOnItsOkAndReturnClosesIt) {
    start();
    auto alert = GetParam().open(container->notifier(dialogNotifierProvider));
    // Also waits for the focus, which may arrive after the overlay. The lines below dereference
    // the focused widget, in the failure message as well.
    ASSERT_TRUE(waitUntil([&] { return overlay() != nullptr && QApplication::focusWidget() != nullptr; }));
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr) << QApplication::focusWidget()->metaObject()->className();
    EXPECT_EQ(focused->text(), QStringLiteral("OK"));
    QTest::keyClick(focused, Qt::Key_Return);
    runTask(std::move(alert));
    // The task may finish before the overlay widget is gone, so its disappearance is waited for
    // rather than checked at once.
    EXPECT_TRUE(waitUntil([&] { return overlay() == nullptr; }));
}

// Three different ways to open an alert. The one with a scrolling message matters most here, since
// its message area is a widget that could take the focus ahead of the button.
INSTANTIATE_TEST_SUITE_P(
    Alerts, AlertKeysTest,
    testing::Values(AlertCase{"Ok",
                              [](DialogNotifier& dialogs) {
                                  return dialogs.showOk(QStringLiteral("Debug mode"), QStringLiteral("On."));
                              }},
                    AlertCase{"ScrollingMessage",
                              [](DialogNotifier& dialogs) {
                                  return dialogs.showCustomAlertFromErr(QStringLiteral("Error"),
                                                                        QStringLiteral("The core did not start."));
                              }},
                    AlertCase{"NoActiveProfile",
                              [](DialogNotifier& dialogs) { return dialogs.showNoActiveProfile(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Shows the intro page as a window of its own, without App or shell, so the Tab chain holds
// nothing but the page's own widgets.
TEST_F(ShellViewTest, EveryTabStopOfTheIntroIsAControl) {
    open();
    IntroPage intro(*container);
    intro.resize(1000, 700);
    intro.show();
    intro.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&intro));
    QList<QWidget*> stops;
    QTest::keyClick(&intro, Qt::Key_Tab);
    // Follows the focus from stop to stop and ends when a widget comes round a second time, or
    // when nothing has the focus.
    for (QWidget* stop = QApplication::focusWidget(); stop && !stops.contains(stop);
         stop = QApplication::focusWidget()) {
        stops << stop;
        // A QScrollArea can take the focus by itself, which would give the user a stop where no
        // control shows it.
        EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(stop), nullptr) << "a stop without a ring: the page's scroll area";
        QTest::keyClick(stop, Qt::Key_Tab);
    }
    EXPECT_GE(stops.size(), 4) << "language, region, terms and Start";
}

// No theme mode is stored at the start, so the first pixel is that of the default look. Black is
// told apart from dark by the page colour: 0x1C in each channel against 0.
TEST_F(ShellViewTest, BlackPaintsThePageBlackAndNothingStoredIsDark) {
    start();
    EXPECT_EQ(pixelOfPage(), QColor(0x1C, 0x1C, 0x1C));
    runTask(container->notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::black));
    // The grab takes in the fade that lies over the window, so the colour is read after the fade
    // has gone.
    ASSERT_TRUE(waitUntil([&] { return !app->findChild<SnapshotFade*>(); }));
    EXPECT_EQ(pixelOfPage(), QColor(0, 0, 0));
    runTask(container->notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::light));
    ASSERT_TRUE(waitUntil([&] { return !app->findChild<SnapshotFade*>(); }));
    EXPECT_EQ(pixelOfPage(), QColor(0xF6, 0xFB, 0xF3));
}

// A change of theme mode lays a picture of the old look over the window and fades it out over 200 ms: the page under
// it has the new look at once, and the window shows the new look alone after it. A change of language, which may
// change the font, and the first theme come without a fade.
TEST_F(ShellViewTest, AThemeChangeFadesFromTheOldLookIntoTheNew) {
    start();
    EXPECT_EQ(app->findChild<SnapshotFade*>(), nullptr);
    // The same spot pixelOfPage() reads, (980, 350) at this window size, so the two colours can be
    // compared.
    const QPoint onPage(app->width() - 20, app->height() / 2);
    // Grabs the root widget alone, without the picture laid over it, and so shows the new look
    // while the window still shows the old.
    const auto pageUnderTheFade = [&] { return app->root()->grab().toImage().pixelColor(onPage); };

    // A QCoro task runs on its own as far as its first suspension. Holding it here instead of
    // waiting for its end lets the test catch the fade at its beginning.
    auto changing = container->notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::light);

    // The QPointer turns null when the fade is deleted, which is what the wait further down looks
    // for.
    QPointer<SnapshotFade> fade = app->findChild<SnapshotFade*>();
    ASSERT_TRUE(fade);
    auto* animation = fade->findChild<QVariantAnimation*>();
    // Paused so that the test sets the time itself and does not depend on how fast the machine is.
    animation->pause();
    EXPECT_EQ(animation->duration(), 200);
    // Clicks reach the page during the fade, although the picture covers it.
    EXPECT_TRUE(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
    animation->setCurrentTime(0);
    EXPECT_EQ(pixelOfPage(), QColor(0x1C, 0x1C, 0x1C));
    EXPECT_EQ(pageUnderTheFade(), QColor(0xF6, 0xFB, 0xF3));
    animation->setCurrentTime(100);
    // The old page has a lightness of 28 and the new one of 247, so an even mix lies near 137. The
    // bounds of 64 and 192 leave room for rounding and easing but exclude both ends.
    const int between = pixelOfPage().lightness();
    EXPECT_GT(between, 0x40);
    EXPECT_LT(between, 0xC0);
    // Set going again before the task is finished, because a paused fade would not come to its end
    // and the wait below would run out.
    animation->resume();
    runTask(std::move(changing));
    ASSERT_TRUE(waitUntil([&] { return !fade; }));
    EXPECT_EQ(pixelOfPage(), QColor(0xF6, 0xFB, 0xF3));

    // Persian may bring another font with it, and the translations are waited for, so the check
    // for a fade comes after the change has taken effect.
    runTask(container->notifier(localePreferencesProvider).changeLocale(AppLocale::fa));
    runTask(container->future(translationsProvider));
    EXPECT_EQ(app->findChild<SnapshotFade*>(), nullptr);
}

// Checks the position on screen as well as the direction property: the rail starts within 10
// pixels of the left edge and ends up in the right half of the window.
TEST_F(ShellViewTest, ArabicMirrorsTheShell) {
    start();
    resizeTo(1000);
    auto* rail = navigation();
    EXPECT_LT(rail->mapTo(app.get(), QPoint(0, 0)).x(), 10);
    runTask(container->notifier(localePreferencesProvider).changeLocale(AppLocale::ar));
    // The change of direction reaches the widgets through events, so these are processed before
    // positions are read.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_GT(navigation()->mapTo(app.get(), QPoint(0, 0)).x(), app->width() / 2);
    EXPECT_EQ(navigation()->layoutDirection(), Qt::RightToLeft);
    // A Latin title in a card still starts at the right.
    const auto* card = navigation()->findChild<QFrame*>(QStringLiteral("subscriptionCard"));
    ASSERT_NE(card, nullptr);
    const auto* title = card->findChild<QLabel*>();
    EXPECT_EQ(title->text(), QStringLiteral("Zel VPN"));
    // Position within the card, not alignment of the text: the label's left edge lies in the right
    // half.
    EXPECT_GT(title->x(), card->width() / 2);
}

// Follows one dialog through mouse, keyboard and mouse again. The focus itself stays put when the
// mouse is used; what changes is the focusVisible property that goes with it.
TEST_F(ShellViewTest, TheFocusIsHighlightedOnlyWhileTheKeyboardIsInUse) {
    start();
    auto confirmation = container->notifier(dialogNotifierProvider)
                            .showConfirmation(QStringLiteral("Title"), QStringLiteral("Message"));
    ASSERT_TRUE(waitUntil([&] { return overlay() != nullptr && QApplication::focusWidget() != nullptr; }));
    auto* opened = qobject_cast<QPushButton*>(QApplication::focusWidget());
    // The card's own margin: no label there takes the focus.
    QTest::mouseClick(overlay()->findChild<QWidget*>(QStringLiteral("dialogCard")), Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(QApplication::focusWidget(), opened) << "a click on the card's background keeps the focus";
    EXPECT_FALSE(opened->property("focusVisible").toBool()) << "the dialog was opened by the mouse";
    QTest::keyClick(opened, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, opened);
    EXPECT_TRUE(next->property("focusVisible").toBool());
    // A press without a release: the highlight goes as soon as the mouse button is down.
    QTest::mousePress(overlay()->findChild<QWidget*>(QStringLiteral("dialogCard")), Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_FALSE(next->property("focusVisible").toBool());
    QTest::keyClick(next, Qt::Key_Escape);
    runTask(std::move(confirmation));
}

// A home page with two buttons in a row, for the keyboard's way between page and navigation.
Composition twoButtonHome() {
    // Keeps the real dialogs and supplies a page for the home route alone.
    Composition composition{.dialogs = featureComposition().dialogs};
    // The factory ignores its arguments and returns a page without a parent. The row and the
    // buttons are children of the page and go with it.
    composition.pages[RouteId::home] = [](const RouteMatch&, ProviderContainer&, std::function<void()>) {
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        for (const char* name : {"first", "second"}) {
            auto* button = new QPushButton(QString::fromLatin1(name), page);
            // The object names are what the fixture's button() looks up.
            button->setObjectName(QString::fromLatin1(name));
            row->addWidget(button);
        }
        return page;
    };
    return composition;
}

// Adds a wide, active window with a known page to the base fixture, so the expected target of a
// key press can be named exactly.
class RailKeyboardTest : public ShellViewTest {
protected:
    // Differs from start() in that the locale is stored before App is built, so the shell comes up
    // mirrored where needed, and in that the window is activated, without which no widget would
    // hold the keyboard's focus.
    void startWide(AppLocale locale = AppLocale::en) {
        open({appResumeActionProvider.overrideWithValue([] {})});
        runTask(container->notifier(Preferences::introCompleted).update(true));
        runTask(container->notifier(localePreferencesProvider).changeLocale(locale));
        app = std::make_unique<App>(*container, twoButtonHome());
        app->resize(1280, 900);
        app->show();
        app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
        // Waits for the page as well as the shell, since the tests focus its buttons straight
        // away.
        ASSERT_TRUE(waitUntil([&] { return app->root()->shell() != nullptr && button("second") != nullptr; }));
        ASSERT_EQ(navigation()->mode(), ShellNavigation::Mode::extendedRail);
    }
    QPushButton* button(const char* name) { return app->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Presses and releases `key` where the focus is, as a keyboard does.
    QWidget* press(Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyPress(focused, key);
        // The press may have moved the focus, so the release goes to the widget that has it now.
        // The return value is the focus after both, which lets a test compare it with the expected
        // target in one line.
        QTest::keyRelease(QApplication::focusWidget(), key);
        return QApplication::focusWidget();
    }
};

// Tabs through page and rail from the page's first button. The ring is checked at each stop inside
// the rail, and the set then shows that no destination was passed over.
TEST_F(RailKeyboardTest, TabReachesEveryDestinationWithTheFocusRing) {
    startWide();
    button("first")->setFocus(Qt::TabFocusReason);
    // A set, because 20 steps may go round the chain more than once and reach a destination again.
    QSet<QWidget*> reached;
    for (int i = 0; i < 20; ++i) {
        QWidget* focused = press(Qt::Key_Tab);
        if (navigation()->isAncestorOf(focused)) {
            reached.insert(focused);
            EXPECT_TRUE(focused->property("focusVisible").toBool()) << "no ring on " << i;
        }
    }
    for (int index = 0; index < navigation()->destinationCount(); ++index)
        EXPECT_TRUE(reached.contains(navigation()->destination(index))) << "destination " << index << " skipped";
}

struct ArrowCase {
    // Used as the suffix of the test's name.
    const char* name;
    AppLocale locale;
    // The arrow toward the start side, where the rail is.
    Qt::Key towardRail;
    // The opposite arrow; towardRail and this one swap between left-to-right and right-to-left.
    Qt::Key awayFromRail;
};

class RailArrowTest : public RailKeyboardTest, public testing::WithParamInterface<ArrowCase> {};

// The arrows move the focus and leave the route alone; a destination is taken with Space. The keys
// are named by their relation to the rail, so one sequence holds for both directions.
TEST_P(RailArrowTest, ArrowsJumpBetweenPageAndRailAndWalkTheRailWithoutSwitching) {
    startWide(GetParam().locale);
    const Qt::Key toRail = GetParam().towardRail;
    const Qt::Key away = GetParam().awayFromRail;
    button("first")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(press(away), button("second")) << "within the page the arrow moves to the next control";
    EXPECT_EQ(press(toRail), button("first"));
    // A second press from the first button finds no control left on that side of the page, so the
    // focus crosses over to the destination of the branch on show.
    EXPECT_EQ(press(toRail), navigation()->destination(0)) << "at the page's edge the focus goes to the shown branch";
    EXPECT_TRUE(navigation()->destination(0)->property("focusVisible").toBool());
    EXPECT_EQ(press(Qt::Key_Down), navigation()->destination(1));
    EXPECT_EQ(press(Qt::Key_Down), navigation()->destination(2));
    EXPECT_EQ(press(Qt::Key_Up), navigation()->destination(1));
    EXPECT_EQ(router().current()->location, QStringLiteral("/home")) << "walking the rail switches nothing";
    EXPECT_EQ(navigation()->selectedIndex(), 0);
    EXPECT_EQ(press(toRail), button("first")) << "no control lies beside a destination: back to the page";
    // Put back on the rail by hand, on a destination that is not the current one, to try the way
    // out with the other arrow.
    navigation()->destination(1)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(press(away), button("first"));
    EXPECT_EQ(press(away), button("second"));
    // The target is destination 0 although the focus left the rail from destination 1: the shown
    // branch decides, not the place last focused.
    EXPECT_EQ(press(away), navigation()->destination(0)) << "the page's other edge leads to the rail too";
    // Space on the destination of the current branch, already at its root, changes nothing.
    press(Qt::Key_Space);
    EXPECT_EQ(router().current()->location, QStringLiteral("/home"));
    navigation()->destination(1)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_EQ(router().current()->location, QStringLiteral("/settings")) << "Space takes the focused destination";
    EXPECT_EQ(navigation()->selectedIndex(), 1);
}

// In Arabic the rail stands on the right, so Right leads to it and Left away from it.
INSTANTIATE_TEST_SUITE_P(Directions, RailArrowTest,
                         testing::Values(ArrowCase{"LeftToRight", AppLocale::en, Qt::Key_Left, Qt::Key_Right},
                                         ArrowCase{"RightToLeft", AppLocale::ar, Qt::Key_Right, Qt::Key_Left}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures of the shell for looking at, written only when ZELNO_SHOTS_DIR names a folder.
TEST_F(ShellViewTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR");
    // Skips before the window is built, so an ordinary run spends no time on the pauses below.
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    start();
    for (const auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
        runTask(container->notifier(themePreferencesProvider).changeThemeMode(mode));
        for (const QSize size : {QSize(1280, 900), QSize(400, 800)}) {
            app->resize(size);
            // The pause is longer than the 200 ms a theme change fades for, so the picture shows
            // the new look alone.
            waitUntil([&] { return false; }, std::chrono::milliseconds(300));
            app->grab().save(
                QDir(folder).filePath(QStringLiteral("shell-%1-%2.png").arg(nameOf(mode)).arg(size.width())));
        }
    }
    app->resize(1280, 900);
    runTask(container->notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::dark));
    waitUntil([&] { return false; }, std::chrono::milliseconds(300));
    auto confirmation = container->notifier(dialogNotifierProvider)
                            .showConfirmation(QStringLiteral("Add profile?"),
                                              QStringLiteral("An external link from \"127.0.0.1\" is requesting to "
                                                             "add a new profile. Do you want to import it?"));
    waitUntil([&] { return false; }, std::chrono::milliseconds(300));
    app->grab().save(QDir(folder).filePath(QStringLiteral("dialog-dark-1280.png")));
    // Closes the dialog and finishes its task before the theme and the size change for the next
    // picture.
    QTest::keyClick(overlay(), Qt::Key_Escape);
    runTask(std::move(confirmation));
    runTask(container->notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::light));
    app->resize(400, 800);
    container->notifier(bottomSheetsNotifierProvider).showQuickSettings();
    waitUntil([&] { return false; }, std::chrono::milliseconds(300));
    app->grab().save(QDir(folder).filePath(QStringLiteral("sheet-light-400.png")));
    // The sheet is closed so that it does not cover the later pictures.
    QTest::keyClick(app->findChild<QWidget*>(QStringLiteral("sheetOverlay")), Qt::Key_Escape);
    runTask(container->notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::dark));
    app->resize(1280, 900);
    // The rail with the keyboard's focus on its second destination, walked to from the first.
    app->activateWindow();
    // A window that is not active has no focused widget, and the pictures that follow are about
    // the focus ring.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    for (const auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
        runTask(container->notifier(themePreferencesProvider).changeThemeMode(mode));
        // Set anew in each round, so Down lands on the second destination both times. The ring
        // also needs the last move to come from the keyboard.
        navigation()->destination(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(navigation()->destination(0), Qt::Key_Down);
        ASSERT_EQ(QApplication::focusWidget(), navigation()->destination(1));
        waitUntil([&] { return false; }, std::chrono::milliseconds(300));
        app->grab().save(QDir(folder).filePath(QStringLiteral("rail-focus-%1-1280.png").arg(nameOf(mode))));
    }
    runTask(container->notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::dark));
    // Two right-to-left languages and two left-to-right ones, so the pictures show the shell
    // mirrored and back again.
    for (const auto locale : {AppLocale::ar, AppLocale::fa, AppLocale::ru, AppLocale::zhCn}) {
        runTask(container->notifier(localePreferencesProvider).changeLocale(locale));
        // The translations load apart from the stored locale; without this wait a picture could
        // still have the words of the language before.
        runTask(container->future(translationsProvider));
        waitUntil([&] { return false; }, std::chrono::milliseconds(300));
        app->grab().save(QDir(folder).filePath(QStringLiteral("shell-%1-1280.png").arg(appLocaleName(locale))));
    }
}

} // namespace
} // namespace zelno
