/*
 * Exercises the shared widgets, setting dialogs and preference tiles as real Qt widgets, sending
 * them clicks and keys and reading back what they show. Plain widgets are built alone, and dialog
 * cards report through a callback that stores the answer in a local optional. Tiles are built on
 * the fixture's container: a click or key puts a request on the dialog host, a queued answer
 * changes the preference, and the tile's text follows. Results that arrive through the event loop
 * are awaited with waitUntil before they are read.
 */
#include "core/localization/locale_preferences.h"
#include "core/preferences/analytics_controller.h"
#include "core/preferences/preferences.h"
#include "fakes/shell_fixture.h"
#include "features/common/view/adaptive_menu.h"
#include "features/common/view/animated_text.h"
#include "features/common/view/closing_pref_tile.h"
#include "features/common/view/common_dialogs.h"
#include "features/common/view/custom_text_scroll.h"
#include "features/common/view/enable_analytics_pref_tile.h"
#include "features/common/view/locale_pref_tile.h"
#include "features/common/view/shimmer_skeleton.h"
#include "features/common/view/spaced_widgets.h"
#include "features/common/view/theme_mode_pref_tile.h"
#include "test_support.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_preferences.h"
#include "ui/toggle_switch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;

// Waits out the full duration, because the condition never becomes true. For tests that look at a
// moment in time and have no event to wait for.
void pause(std::chrono::milliseconds duration) {
    waitUntil([] { return false; }, duration);
}

struct SpacingCase {
    int views;
    // One gap fewer than views, so n views give 2n - 1 entries; no views give none.
    int entries;
};

class SpaceByTest : public testing::TestWithParam<SpacingCase> {};

TEST_P(SpaceByTest, PutsATwoPixelGapBetweenNeighboursOnly) {
    QWidget owner;
    QList<QWidget*> views;
    for (int i = 0; i < GetParam().views; ++i)
        views << new QWidget(&owner);
    const QList<QWidget*> spaced = SpacedWidgets::spaceBy(views);
    ASSERT_EQ(spaced.size(), GetParam().entries);
    for (qsizetype i = 0; i < spaced.size(); ++i) {
        // Views sit at even positions and gaps at odd ones: entry 4 is view 2, entry 3 is the gap
        // before it.
        if (i % 2 == 0) {
            EXPECT_EQ(spaced[i], views[i / 2]);
        } else {
            EXPECT_EQ(spaced[i]->minimumHeight(), 2);
            EXPECT_EQ(spaced[i]->maximumHeight(), 2);
            // The views belong to owner, but the gaps have gone into no layout here, so the loop
            // frees them itself.
            delete spaced[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpaceByTest,
                         testing::Values(SpacingCase{0, 0}, SpacingCase{1, 1}, SpacingCase{2, 3}, SpacingCase{3, 5}));

TEST(AnimatedTextView, AnimatesAChangeButNotTheSameTextAgain) {
    AnimatedText text(QStringLiteral("120 ms"));
    text.resize(200, 30);
    text.show();
    text.setText(QStringLiteral("120 ms"));
    EXPECT_FALSE(text.isAnimating());
    text.setText(QStringLiteral("85 ms"));
    EXPECT_TRUE(text.isAnimating());
    // text() gives the new value at once, while the animation is still running.
    EXPECT_EQ(text.text(), QStringLiteral("85 ms"));
    EXPECT_TRUE(waitUntil([&] { return !text.isAnimating(); }, 10s));
    text.setText(QStringLiteral("85 ms"));
    EXPECT_FALSE(text.isAnimating());
}

TEST(CustomTextScrollView, OnlyATextWiderThanItsSpaceScrollsAndOnlyAfterTheFirstPause) {
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    auto* shortText = new CustomTextScroll(QStringLiteral("Short"), &frame);
    auto* longText = new CustomTextScroll(QStringLiteral("A profile name that is much too long to fit in the space "
                                                         "it was given, so it has to scroll"),
                                          &frame);
    layout->addWidget(shortText);
    layout->addWidget(longText);
    // The width is fixed before the frame is shown, so the frame cannot grow to fit the long text
    // and has to leave it too little space.
    frame.setFixedWidth(260);
    frame.show();
    // Lets the layout hand out the final sizes, on which the choice to scroll depends.
    QApplication::processEvents();
    EXPECT_EQ(shortText->height(), shortText->fontMetrics().height());
    EXPECT_FALSE(shortText->isScrolling());
    EXPECT_TRUE(longText->isScrolling());
    // 300 ms lies well inside the first wait, so the long text already counts as scrolling but
    // still stands at offset 0.
    pause(300ms);
    EXPECT_EQ(longText->offset(), 0) << "waits 2 s before the first movement";
    EXPECT_EQ(shortText->offset(), 0);
    // A new text is measured again, so scrolling stops without a resize.
    longText->setText(QStringLiteral("Fits"));
    EXPECT_FALSE(longText->isScrolling());
}

TEST(SkeletonView, ABoxOfFortyEightByEighteenCentredInItsSpace) {
    ShimmerSkeleton skeleton;
    skeleton.resize(100, 50);
    // Centred by halving what is left: (100 - 48) / 2 = 26 and (50 - 18) / 2 = 16.
    EXPECT_EQ(skeleton.box(), QRectF(26, 16, 48, 18));
    EXPECT_FALSE(skeleton.isShimmering());
    skeleton.show();
    EXPECT_TRUE(skeleton.isShimmering());
    skeleton.hide();
    EXPECT_FALSE(skeleton.isShimmering()) << "shimmers only while on screen";
}

TEST(ThemedComponents, TakeTheirColoursFromTheTheme) {
    const ThemeSpec spec = ThemeSpec::dark(AppThemeMode::dark, QStringLiteral("Emoji"));
    AppTheme::apply(*qApp, spec);
    QWidget frame;
    auto* layout = new QHBoxLayout(&frame);
    auto* skeleton = new ShimmerSkeleton;
    auto* toggle = new ToggleSwitch;
    layout->addWidget(skeleton);
    layout->addWidget(toggle);
    frame.show();
    QApplication::processEvents();
    // The colours are read only after the frame is shown and its events are handled, when the
    // widgets have taken them from the theme.
    EXPECT_EQ(skeleton->property("hint").value<QColor>(), spec.hint);
    EXPECT_EQ(skeleton->property("shimmer").value<QColor>(), spec.secondary);
    EXPECT_EQ(toggle->property("thumbOn").value<QColor>(), spec.switchThumbOn);
    EXPECT_EQ(toggle->property("trackOn").value<QColor>(), spec.switchTrackOn);
    EXPECT_EQ(toggle->property("trackOff").value<QColor>(), spec.switchTrackOff);
    // The style sheet belongs to the whole application; left in place it would restyle the widgets
    // of later tests in this process.
    qApp->setStyleSheet({});
}

TEST(AdaptiveMenuItemValue, EqualWhenEveryFieldIsEqualAndTheActionIsTheSame) {
    const MenuAction<void> run = [] {};
    const AdaptiveMenuItem<void> item{.title = QStringLiteral("Edit"), .leadingIcon = Icon::settings, .action = run};
    AdaptiveMenuItem<void> copy = item;
    EXPECT_EQ(item, copy);
    EXPECT_EQ(qHash(item), qHash(copy));
    copy.separatorAfter = true;
    EXPECT_NE(item, copy);
    AdaptiveMenuItem<void> otherAction = item;
    // This lambda does as little as run, yet the items differ: which action it is counts, not what
    // it does.
    otherAction.action = [] {};
    EXPECT_NE(item, otherAction);
    AdaptiveMenuItem<void> withSub = item;
    withSub.subItems = {item};
    EXPECT_NE(item, withSub);
    // Only subItems differs here, so the hash has to take in the nested items too.
    EXPECT_NE(qHash(item), qHash(withSub));
}

TEST(AdaptiveMenuView, TheToggleOpensAndClosesAMenuBuiltFromTheItems) {
    // The actions write their names here, so the test sees both which of them ran and in what
    // order. It is declared before the menu because the actions hold a reference to it.
    QStringList ran;
    const std::vector<AdaptiveMenuItem<void>> items{
        {.title = QStringLiteral("Update"),
         .leadingIcon = Icon::history,
         .separatorAfter = true,
         .action = [&ran] { ran << QStringLiteral("update"); }},
        {.title = QStringLiteral("Sort"),
         .subItems = {{.title = QStringLiteral("By name"), .action = [&ran] { ran << QStringLiteral("name"); }}}},
        {.title = QStringLiteral("Delete"),
         .trailingIcon = Icon::close,
         .action = [&ran] { ran << QStringLiteral("delete"); }},
    };
    QToolButton* button = nullptr;
    // The menu hands its toggle function to the builder and uses the returned widget as its
    // anchor; the builder also keeps the pointer so that the test can click it.
    AdaptiveMenu menu(items, [&button](std::function<void()> toggle) {
        button = new QToolButton;
        button->setAccessibleName(QStringLiteral("more"));
        QObject::connect(button, &QToolButton::clicked, button, toggle);
        return button;
    });
    menu.show();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(menu.anchor(), button);
    button->click();
    ASSERT_TRUE(menu.isOpen());
    const QList<QAction*> entries = menu.menu()->actions();
    // Three items make four entries, because separatorAfter on Update adds one of its own. The
    // item with subItems becomes a submenu.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Update"));
    EXPECT_FALSE(entries[0]->icon().isNull());
    EXPECT_TRUE(entries[1]->isSeparator());
    ASSERT_NE(entries[2]->menu(), nullptr);
    EXPECT_EQ(entries[2]->text(), QStringLiteral("Sort"));
    EXPECT_EQ(entries[2]->menu()->actions().front()->text(), QStringLiteral("By name"));
    EXPECT_EQ(entries[3]->text(), QStringLiteral("Delete"));
    // trigger() runs an action without a mouse click in the menu, so the menu stays open and the
    // next button click has to close it.
    entries[2]->menu()->actions().front()->trigger();
    entries[0]->trigger();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("name"), QStringLiteral("update")}));
    button->click();
    EXPECT_FALSE(menu.isOpen());
}

TEST(SettingInputDialogView, ASecretIsTypedAsBulletsAndReturnedAsTyped) {
    const Translations t;
    ProviderContainer container;
    for (const bool secret : {true, false}) {
        // A fresh, empty answer for each pass, so the second card cannot pass on the first one's
        // result.
        std::optional<DialogAnswer> answer;
        // The unique_ptr owns the card and, being declared after answer, destroys it first, so the
        // callback's reference stays valid as long as the card lives.
        std::unique_ptr<QWidget> card(settingInputDialog(
            {.title = QStringLiteral("Password"), .text = QStringLiteral("hunter2"), .secret = secret}, t,
            [&answer](DialogAnswer given) { answer = std::move(given); }, container));
        auto* field = card->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->echoMode(), secret ? QLineEdit::Password : QLineEdit::Normal);
        // displayText() is what the field draws, so for a secret it must hold mask characters
        // while the real text stays inside.
        EXPECT_EQ(field->displayText().contains(QStringLiteral("hunter2")), !secret);
        // The mark lands behind the old text, giving hunter2!; if the field opened with its text
        // selected, typing would replace it.
        QTest::keyClicks(field, QStringLiteral("!"));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->kind, DialogAnswer::Kind::accepted);
        EXPECT_EQ(answer->text, QStringLiteral("hunter2!"));
    }
}

struct SuggestionReturnCase {
    const char* name;
    QString typed;
    int downs; // rows walked down the suggestions before Return
    QString saved;
};

// While suggestions show, keys go to their list: one Return there saves what the field then holds.
class SuggestionReturnTest : public testing::TestWithParam<SuggestionReturnCase> {};

// Opens the input dialog with two possible values, types into it, walks down the suggestion list
// and presses Return in that list once. The answer must then carry the typed text or the chosen
// row.
TEST_P(SuggestionReturnTest, OneReturnSaves) {
    const Translations t;
    ProviderContainer container;
    std::optional<DialogAnswer> answer;
    std::unique_ptr<QWidget> card(settingInputDialog(
        {.title = QStringLiteral("Connection test URL"),
         .possibleValues = QStringList{QStringLiteral("http://a.example/generate_204"),
                                       QStringLiteral("http://b.example/generate_204")}},
        t, [&answer](DialogAnswer given) { answer = std::move(given); }, container));
    card->show();
    card->activateWindow();
    // Focus works only in an active window, so the test stops here if the platform does not
    // activate the card.
    ASSERT_TRUE(QTest::qWaitForWindowActive(card.get()));
    // As the dialog opens it: the completer puts a suggestion in a focused field only.
    auto* field = card->findChild<QLineEdit*>();
    field->setFocus();
    QTest::keyClicks(field, GetParam().typed);
    QAbstractItemView* suggestions = field->completer()->popup();
    ASSERT_TRUE(suggestions->isVisible());
    // The first Down selects the first row, so two of them reach the second suggestion. With none,
    // no row is selected and the typed text counts, although it matches neither suggestion.
    for (int i = 0; i < GetParam().downs; ++i)
        QTest::keyClick(suggestions, Qt::Key_Down);
    QTest::keyClick(suggestions, Qt::Key_Return);
    // The answer may come only after the key press has returned, so it is awaited.
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->kind, DialogAnswer::Kind::accepted);
    EXPECT_EQ(answer->text, GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, SuggestionReturnTest,
                         testing::Values(SuggestionReturnCase{"TypedText", "http://c.example", 0, "http://c.example"},
                                         SuggestionReturnCase{"ChosenSuggestion", "example", 2,
                                                              "http://b.example/generate_204"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReturnCase {
    const char* name;
    // A factory and not a finished card, because each test passes its own translations, callback
    // and container, and those must exist before the card does.
    std::function<QWidget*(const Translations&, const DialogClose&, ProviderContainer&)> make;
    // The widget Return is pressed on.
    std::function<QWidget*(QWidget*)> focused;
    // Empty when Return must leave the dialog unanswered.
    std::optional<DialogAnswer::Kind> answer;
    QString text;
};

QWidget* lineEditOf(QWidget* card) {
    return card->findChild<QLineEdit*>();
}

// Return in a dialog's field accepts the dialog with what the field holds, when the dialog takes it.
class DialogReturnTest : public testing::TestWithParam<ReturnCase> {};

TEST_P(DialogReturnTest, ReturnInTheFieldAcceptsAValidValueOnly) {
    const Translations t;
    ProviderContainer container;
    std::optional<DialogAnswer> answer;
    std::unique_ptr<QWidget> card(GetParam().make(
        t, [&answer](DialogAnswer given) { answer = std::move(given); }, container));
    // The card is not shown and the answer is checked at once: the key is delivered directly, so
    // the dialog has to answer within the key press.
    QTest::keyClick(GetParam().focused(card.get()), Qt::Key_Return);
    // Both must be set or both empty, which also makes the dereference of the expected kind below
    // valid.
    ASSERT_EQ(answer.has_value(), GetParam().answer.has_value());
    if (answer) {
        EXPECT_EQ(answer->kind, *GetParam().answer);
        EXPECT_EQ(answer->text, GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogReturnTest,
    testing::Values(ReturnCase{"TextDialog",
                               [](const Translations& t, const DialogClose& close, ProviderContainer& c) {
                                   return settingTextDialog(
                                       {.title = QStringLiteral("Domain"), .value = QStringLiteral("a.b")}, t, close,
                                       c);
                               },
                               lineEditOf, DialogAnswer::Kind::accepted, QStringLiteral("a.b")},
                    ReturnCase{"EmptyTextIsRefused",
                               [](const Translations& t, const DialogClose& close, ProviderContainer& c) {
                                   // No value is given, so the field starts empty and Return must
                                   // not call the callback.
                                   return settingTextDialog({.title = QStringLiteral("Domain")}, t, close, c);
                               },
                               lineEditOf, std::nullopt, QString()},
                    ReturnCase{"FieldWithSuggestions",
                               [](const Translations& t, const DialogClose& close, ProviderContainer& c) {
                                   // Nothing is typed here, so no suggestion list is open and
                                   // Return goes to the field itself, unlike in
                                   // SuggestionReturnTest.
                                   return settingInputDialog(
                                       {.title = QStringLiteral("DNS"),
                                        .text = QStringLiteral("udp://1.1.1.1"),
                                        .possibleValues = QStringList{QStringLiteral("udp://1.1.1.1")}},
                                       t, close, c);
                               },
                               lineEditOf, DialogAnswer::Kind::accepted, QStringLiteral("udp://1.1.1.1")},
                    ReturnCase{"Slider",
                               [](const Translations& t, const DialogClose& close, ProviderContainer& c) {
                                   return settingSliderDialog({.title = QStringLiteral("Interval")}, t, close, c);
                               },
                               [](QWidget* card) -> QWidget* { return card->findChild<QSlider*>(); },
                               DialogAnswer::Kind::accepted, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

class PreferenceTilesTest : public test::ShellFixture {
protected:
    void SetUp() override {
        test::ShellFixture::SetUp();
        open();
        runTask(container->future(translationsProvider));
    }
    // Changes the locale, waits for the translations of the new one, then runs the pending events
    // so that the tiles have updated their texts before the test reads them. Reading earlier could
    // still give the old language.
    void switchTo(AppLocale locale) {
        runTask(container->notifier(localePreferencesProvider).changeLocale(locale));
        runTask(container->future(translationsProvider));
        QApplication::processEvents();
    }
};

TEST_F(PreferenceTilesTest, TheLanguageTileShowsTheLanguageByItsOwnNameAndFollowsAChange) {
    LocalePrefTile tile(*container);
    EXPECT_EQ(tile.title(), QStringLiteral("Language"));
    EXPECT_EQ(tile.subtitle(), QStringLiteral("English"));
    EXPECT_EQ(tile.accessibleName(), QStringLiteral("Language"));
    switchTo(AppLocale::ru);
    EXPECT_EQ(tile.title(), QStringLiteral("Язык"));
    EXPECT_EQ(tile.subtitle(), QStringLiteral("Русский"));
    tile.click();
    // A click only starts the request, so its arrival is awaited before dialogs[0] is read.
    ASSERT_TRUE(waitUntil([&] { return dialogHost->dialogs.size() == 1; }));
    EXPECT_TRUE(test::describeRequest(dialogHost->dialogs[0]).startsWith(QStringLiteral("picker: Язык | English,")));
}

TEST_F(PreferenceTilesTest, TheThemeTileShowsTheModeAndOpensThePickerWithEnterToo) {
    ThemeModePrefTile tile(*container);
    EXPECT_EQ(tile.title(), QStringLiteral("Theme mode"));
    EXPECT_EQ(tile.subtitle(), QStringLiteral("Dark mode"));
    runTask(container->notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::system));
    EXPECT_EQ(tile.subtitle(), QStringLiteral("System default"));
    tile.show();
    tile.setFocus();
    QTest::keyClick(&tile, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dialogHost->dialogs.size() == 1; }));
    // The closing 0 is the index of System default, the mode set above, so the picker opens on the
    // current mode.
    EXPECT_EQ(test::describeRequest(dialogHost->dialogs[0]),
              QStringLiteral("picker: Theme mode | System default,Light mode,Dark mode,Black mode | 0"));
}

TEST_F(PreferenceTilesTest, TheClosingTileShowsTheStoredActionAndStoresTheChoice) {
    ClosingPrefTile tile(*container);
    EXPECT_EQ(tile.title(), QStringLiteral("Action at closing"));
    EXPECT_EQ(tile.subtitle(), QStringLiteral("Ask each time"));
    // Queued before the click, so that the answer is ready when the chooser asks. Index 2 is Exit.
    dialogHost->answers.push_back(DialogAnswer::chosen(2));
    tile.click();
    // Waiting on the subtitle covers the whole way: the picker is answered, the preference changes
    // and the tile follows.
    ASSERT_TRUE(waitUntil([&] { return tile.subtitle() == QStringLiteral("Exit"); }));
    EXPECT_EQ(container->read(Preferences::actionAtClose), ActionsAtClosing::exit);
}

TEST_F(PreferenceTilesTest, TheAnalyticsSwitchShowsTheStateAndActsOnWhatItShowed) {
    EnableAnalyticsPrefTile tile(*container);
    tile.show();
    // The controller gets its state asynchronously; before that the switch has no real state to
    // show.
    ASSERT_TRUE(waitUntil([&] { return container->read(analyticsControllerProvider).hasValue(); }));
    EXPECT_EQ(tile.title(), QStringLiteral("Enable analytics"));
    EXPECT_FALSE(tile.toggle()->isChecked());
    // The switch reports "on" as its new value; the shown state was off, so analytics are enabled.
    tile.toggle()->click();
    ASSERT_TRUE(waitUntil(
        [&] { return logs->lines().contains(QStringLiteral("D AnalyticsController: analytics disabled — no-op")); }));
    // Passing the new value of the switch in place of the shown state would have taken this path.
    EXPECT_FALSE(logs->lines().contains(QStringLiteral("D AnalyticsController: disabling analytics")));
    EXPECT_FALSE(tile.toggle()->isChecked()) << "the switch follows the controller, which stays off";
}

// Pictures of the components for looking at, written only when ZELNO_SHOTS_DIR names a folder.
TEST_F(PreferenceTilesTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    for (const auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
        const AppTheme theme(mode, QStringLiteral("Emoji"));
        AppTheme::registerFontFamilies();
        const ThemeSpec spec = theme.active(true);
        AppTheme::apply(*qApp, spec);
        // Widgets and layouts below are created without a parent; adding them to the page's
        // layouts gives them one, so the page frees them at the end of each pass.
        QWidget page;
        page.setObjectName(QStringLiteral("page"));
        page.setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(16, 16, 16, 16);
        auto* card = new QFrame;
        card->setProperty("role", QStringLiteral("card"));
        card->setAttribute(Qt::WA_StyledBackground);
        auto* tiles = new QVBoxLayout(card);
        tiles->setContentsMargins(0, 8, 0, 8);
        // The layout's own spacing is off, so the gaps from spaceBy are the only space between the
        // tiles.
        tiles->setSpacing(0);
        for (QWidget* tile :
             SpacedWidgets::spaceBy({new LocalePrefTile(*container), new ThemeModePrefTile(*container),
                                     new ClosingPrefTile(*container), new EnableAnalyticsPrefTile(*container)}))
            tiles->addWidget(tile);
        column->addWidget(card);
        auto* row = new QHBoxLayout;
        auto* delay = new AnimatedText(QStringLiteral("120 ms"));
        delay->setProperty("role", QStringLiteral("headline"));
        row->addWidget(delay);
        row->addWidget(new ShimmerSkeleton);
        auto* name = new CustomTextScroll(QStringLiteral("A profile name that is far too long for its place"));
        name->setProperty("role", QStringLiteral("body"));
        name->setMaximumWidth(180);
        row->addWidget(name);
        auto* toggle = new ToggleSwitch;
        toggle->showState(true);
        row->addWidget(toggle);
        // Filled in by the builder when the menu creates its anchor, and used only after the page
        // is shown.
        QToolButton* more = nullptr;
        auto* menu = new AdaptiveMenu(
            std::vector<AdaptiveMenuItem<void>>{
                {.title = QStringLiteral("Update"), .leadingIcon = Icon::history, .separatorAfter = true},
                {.title = QStringLiteral("Sort"), .subItems = {{.title = QStringLiteral("By name")}}},
                {.title = QStringLiteral("Delete"), .trailingIcon = Icon::close}},
            [&more](std::function<void()> toggleMenu) {
                more = new QToolButton;
                more->setText(QStringLiteral("More"));
                QObject::connect(more, &QToolButton::clicked, more, toggleMenu);
                return more;
            });
        row->addWidget(menu);
        column->addLayout(row);
        column->addStretch(1);
        page.resize(520, 520);
        page.show();
        // Gives the layout, the styling and the first frames of the animations time before the
        // picture is taken.
        pause(300ms);
        page.grab().save(QDir(folder).filePath(QStringLiteral("components-%1.png").arg(nameOf(mode))));
        more->click();
        pause(300ms);
        menu->menu()->grab().save(QDir(folder).filePath(QStringLiteral("menu-%1.png").arg(nameOf(mode))));
        // Closes the menu before the page that holds it is destroyed at the end of the pass.
        menu->toggle();
    }
    qApp->setStyleSheet({});
}

} // namespace
} // namespace zelno
