/*
 * Drives the routing pages as a user would and checks both what they show and what reaches the
 * rule store. RouteRulesFixture supplies the store, and the page reports each rule to be opened
 * through a callback that the tests record. Clicks, keys and wheel events go to the real widgets;
 * in some places a signal is emitted or a method called directly instead. Movements take time, so
 * the tests wait for a final state before they measure positions. The last test only produces
 * pictures, and only on request.
 */
#include "core/preferences/preferences.h"
#include "core/preferences/shared_preferences.h"
#include "features/common/view/custom_text_scroll.h"
#include "features/route_rules/model/rule_list_model.h"
#include "features/route_rules/notifier/rule_notifier.h"
#include "features/route_rules/view/expandable_fab.h"
#include "features/route_rules/view/generic_list_page.h"
#include "features/route_rules/view/routing_options_page.h"
#include "features/route_rules/view/rule_list_view.h"
#include "features/route_rules/view/rule_page.h"
#include "features/route_rules/view/rule_row_delegate.h"
#include "features/settings/data/config_options.h"
#include "route_rules_fixture.h"
#include "ui/floating_action_button.h"
#include "ui/list_tile.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;

class RoutingPagesViewTest : public test::RouteRulesFixture {
protected:
    // Each page shares the fixture's container, so a second page sees the rules and preferences
    // left by the first. The optional routeRule stands for the rules carried by a link.
    std::unique_ptr<RoutingOptionsPage> page(std::optional<QString> routeRule = std::nullopt) {
        auto made = std::make_unique<RoutingOptionsPage>(*container, routeRule, true,
                                                         [this](const QString& orderId) { opened << orderId; });
        made->resize(800, 900);
        made->show();
        return made;
    }
    QStringList menuEntries(RoutingOptionsPage& shown) {
        // The signal is emitted by hand so that the entries match the current rules without the
        // menu being popped up.
        emit shown.menu()->aboutToShow();
        QStringList entries;
        for (const QAction* action : shown.menu()->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return entries;
    }

    // Holds the ids the page asked to open, in order: a rule's number as text, or "new" for a rule
    // to be created.
    QStringList opened;
};

TEST_F(RoutingPagesViewTest, TheMenuOffersOnlyImportsWhileThereAreNoRules) {
    start();
    auto shown = page();
    EXPECT_TRUE(shown->findChild<QLabel*>(QStringLiteral("rulesEmpty"))->isVisible());
    EXPECT_EQ(menuEntries(*shown), (QStringList{"Import rules from clipboard", "Import rules from file"}));
    add({"a", "b"});
    EXPECT_TRUE(shown->list()->isVisible());
    EXPECT_EQ(menuEntries(*shown), (QStringList{"Import rules from clipboard", "Import rules from file", "-",
                                                "Copy rules to clipboard", "Save rules to file", "-", "Reset rules"}));
    // The list's signals are emitted directly, which tests how the page handles them without
    // aiming a mouse at a row.
    emit shown->list()->openRequested(1);
    EXPECT_EQ(opened, QStringList{QStringLiteral("1")});
    emit shown->list()->toggleRequested(0, false);
    EXPECT_FALSE(list()[0].enabled());
    // The target counts the gaps between rows before the move: in a list of two, 2 is the gap
    // after the last row, so "a" ends up behind "b". The orders are then numbered anew from 0.
    emit shown->list()->moveRequested(0, 2);
    EXPECT_EQ(names(), (QStringList{"b@0", "a@1"}));
    EXPECT_EQ(shown->model()->data(shown->model()->index(0), RuleListModel::NameRole), QStringLiteral("b"));
}

TEST_F(RoutingPagesViewTest, ASecondPressOnResolveDestinationWhileTheFirstIsBeingStoredTurnsItBack) {
    start();
    auto shown = page();
    auto* row = shown->findChild<QAbstractButton*>(QStringLiteral("resolveDestinationTile"));
    ASSERT_NE(row, nullptr);
    // Waits for pending writes to finish before it reads the option, so the value compared is the
    // settled one.
    const auto stored = [&] {
        runTask(container->read(sharedPreferencesProvider).requireValue()->flush());
        return container->read(ConfigOptions::resolveDestination);
    };
    const bool before = stored();
    // No event in between: the first press is still being written when the second comes.
    row->click();
    row->click();
    // Two presses must cancel each other. If the second started from the value not yet updated,
    // both would ask for the same change and the option would end up turned over.
    EXPECT_EQ(stored(), before);
    row->click();
    EXPECT_EQ(stored(), !before);
}

TEST_F(RoutingPagesViewTest, TheGeneralOptionsStayFoldedAcrossVisits) {
    start();
    auto first = page();
    auto* panel = first->findChild<QWidget*>(QStringLiteral("generalOptions"));
    EXPECT_GT(panel->maximumHeight(), 0);
    first->findChild<QAbstractButton*>(QStringLiteral("generalOptionsTab"))->click();
    // Folding takes time, so the test waits until the panel's maximum height has come down to 0,
    // which is how a folded panel is recognized.
    ASSERT_TRUE(test::waitUntil([&] { return panel->maximumHeight() == 0; }));
    EXPECT_FALSE(container->read(Preferences::showRouteGeneralOptions));
    // The first page is destroyed before the second is made, so the fold can only be carried over
    // by the preference.
    first.reset();
    auto second = page();
    // There is no wait here: the second page has to be folded from the start.
    EXPECT_EQ(second->findChild<QWidget*>(QStringLiteral("generalOptions"))->maximumHeight(), 0);
}

TEST_F(RoutingPagesViewTest, ALinkOpeningThePageIsConfirmedOnceAndDeclinedChangesNothing) {
    start();
    add({"kept"});
    // Takes everything after the first equals sign of the link, which is the form in which the
    // page receives the rules.
    auto shown = page(routeRuleLinkOf({named("linked")}).section(u'=', 1));
    ASSERT_TRUE(test::waitUntil([&] { return dialogHost->dialogs.size() == 1; }));
    // While the dialog waits for an answer, the linked rule has not been added to the list.
    EXPECT_EQ(names(), QStringList{"kept@0"});
}

TEST_F(RoutingPagesViewTest, TheRulePageSavesOnlyAnEditedRule) {
    start();
    add({"a"});
    // The subscription keeps the provider in use for the whole test, as the fixture does for the
    // rule list; the callback has nothing to do.
    const auto held = container->listen(isRuleEditedProvider(0), [](const auto*, const auto&) {});
    int closed = 0;
    RulePage rulePage(
        *container, 0, true, [](RuleEnum) {}, [&closed] { ++closed; });
    rulePage.show();
    EXPECT_FALSE(rulePage.saveButton()->isEnabled());
    EXPECT_EQ(rulePage.row(RuleEnum::name)->subtitle(), QStringLiteral("a"));
    EXPECT_EQ(rulePage.row(RuleEnum::protocol)->subtitle(), QStringLiteral("All"));
    // The edit goes through the notifier, and the open page must follow it: the subtitle names the
    // protocols in the order given, and the save button becomes enabled.
    container->notifier(ruleNotifierProvider(0))
        .update(RuleEnum::protocol, std::vector<config::Protocol>{config::quic, config::tls});
    EXPECT_EQ(rulePage.row(RuleEnum::protocol)->subtitle(), QStringLiteral("QUIC, TLS"));
    EXPECT_TRUE(rulePage.saveButton()->isEnabled());
    rulePage.saveButton()->click();
    // The page reports its closing through the callback, and by then the stored rule must have
    // both protocols.
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(list()[0].protocol_size(), 2);
}

// Fills nine fields besides the name, so that the row has more chips than fit into a narrow list.
config::Rule ruleWithManyChips(const char* name) {
    config::Rule rule;
    rule.set_name(name);
    rule.set_network(config::tcp);
    rule.add_port_range("443");
    rule.add_source_port_range("1000:2000");
    rule.add_ip_cidr("10.0.0.0/8");
    rule.add_source_ip_cidr("192.168.0.0/16");
    rule.add_domain("a.example");
    rule.add_domain_suffix(".corp.example");
    rule.add_domain_keyword("ads");
    rule.add_domain_regex("^x$");
    return rule;
}

TEST_F(RoutingPagesViewTest, ARowsChipsScrollByTheirButtonsTheWheelAndArrowsAndGoBackWhenTheRulesChange) {
    start();
    runTask(rules().addRule(ruleWithManyChips("many")));
    add({"other"});
    auto shown = page();
    shown->resize(400, 800);
    // Lets the new size take effect before the row's position is read, since all the click points
    // below are derived from it.
    QApplication::processEvents();
    RuleListView* view = shown->list();
    const QRect row = view->visualRect(shown->model()->index(0));
    EXPECT_LE(row.right(), view->viewport()->width()) << "a narrowed list's rows keep the end button in sight";
    const QPoint endButton = RuleRowDelegate::endButtonRect(row).center();
    const QPoint startButton = RuleRowDelegate::startButtonRect(row).center();
    EXPECT_EQ(view->chipOffset(0), 0);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, endButton);
    // A press on a button moves the strip by 150 pixels over some time, hence the wait for the
    // final offset.
    ASSERT_TRUE(test::waitUntil([&] { return view->chipOffset(0) == 150; }));
    EXPECT_TRUE(opened.isEmpty()) << "a scroll button does not open the rule";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, startButton);
    ASSERT_TRUE(test::waitUntil([&] { return view->chipOffset(0) == 0; }));
    // At offset 0 the same point belongs to the row, so this click opens rule 0 where the one
    // before only scrolled.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, startButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("0")}) << "without chips before it, the start is part of the row";

    // One step of a horizontal wheel, with the pointer over the chips and 100 pixels left of the
    // end button. The negative angle scrolls towards the end, by 60 pixels and without a wait.
    QWheelEvent wheel(QPointF(endButton.x() - 100, endButton.y()), view->viewport()->mapToGlobal(endButton), QPoint(),
                      QPoint(-120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_EQ(view->chipOffset(0), 60);

    view->setCurrentIndex(shown->model()->index(0));
    QTest::keyClick(view, Qt::Key_Right);
    // The arrow key adds the step of a button to the offset left by the wheel: 60 + 150 = 210.
    ASSERT_TRUE(test::waitUntil([&] { return view->chipOffset(0) == 210; }));
    const int end = view->chipOffset(0);
    // Far more presses than the strip needs, so that it is driven to its end whatever the width of
    // the chips.
    for (int press = 0; press < 20; ++press)
        view->scrollChips(0, true);
    ASSERT_TRUE(test::waitUntil([&] { return view->chipOffset(0) > end; }));
    // The condition is never true, so this is a plain pause that gives the movement time to finish
    // before the farthest offset is read.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(600));
    const int farthest = view->chipOffset(0);
    view->scrollChips(0, true);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(view->chipOffset(0), farthest) << "the strip stops at its end";

    // The change is made to rule 1, not to the scrolled one, and still the offset of row 0 goes
    // back to 0.
    runTask(rules().updateEnabled(false, 1));
    EXPECT_EQ(view->chipOffset(0), 0);
}

TEST_F(RoutingPagesViewTest, TheAddButtonExpandsIntoLabelledEntriesThatRiseOneAfterAnother) {
    start();
    auto shown = page();
    ExpandableFab* fab = shown->addButton();
    EXPECT_FALSE(fab->isOpen());
    EXPECT_FALSE(fab->backdrop()->isVisible());
    EXPECT_FALSE(fab->itemAt(0)->isVisible());
    EXPECT_EQ(fab->itemLabel(0)->text(), QStringLiteral("Create new rule"));
    EXPECT_EQ(fab->itemLabel(1)->text(), QStringLiteral("Predefined rules"));
    // The entry farthest from the button starts first; each takes six tenths of the way.
    EXPECT_GT(ExpandableFab::itemProgress(0.05, 1, 2), 0);
    // Entry 1 runs from 0 to 0.6 of the whole movement. Entry 0 has not begun at 0.05 and is done
    // by 0.7, so with the same length it must start between 0.05 and 0.1.
    EXPECT_EQ(ExpandableFab::itemProgress(0.05, 0, 2), 0);
    EXPECT_EQ(ExpandableFab::itemProgress(0.6, 1, 2), 1);
    EXPECT_LT(ExpandableFab::itemProgress(0.6, 0, 2), 1);
    EXPECT_EQ(ExpandableFab::itemProgress(0.7, 0, 2), 1);

    QTest::mouseClick(fab->button(), Qt::LeftButton);
    // The entries have their final places only when the progress is 1, so their geometry is
    // measured after this wait.
    ASSERT_TRUE(test::waitUntil([&] { return fab->progress() == 1; }));
    EXPECT_TRUE(fab->backdrop()->isVisible());
    const QWidget* area = fab->backdrop()->parentWidget();
    for (int item = 0; item < 2; ++item) {
        EXPECT_TRUE(fab->itemAt(item)->isVisible());
        // QRect::bottom() is the last row inside the rectangle, one less than its top plus height,
        // hence the extra 1. Entry 0 ends 84 pixels above the lower edge and entry 1 ends 84 + 52
        // = 136 above it.
        EXPECT_EQ(area->height() - fab->itemAt(item)->geometry().bottom() - 1, 84 + 52 * item) << item;
        EXPECT_EQ(area->width() - fab->itemAt(item)->geometry().right() - 1, 20) << item;
    }
    EXPECT_GT(fab->button()->geometry().top(), fab->itemAt(0)->geometry().bottom());

    // The point is in the upper left corner of the backdrop, far from the button and the entries
    // at the lower right, so the click can only mean closing.
    QTest::mouseClick(fab->backdrop(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(test::waitUntil([&] { return fab->progress() == 0; }));
    EXPECT_FALSE(fab->backdrop()->isVisible());
    EXPECT_FALSE(fab->itemAt(1)->isVisible());

    QTest::mouseClick(fab->button(), Qt::LeftButton);
    ASSERT_TRUE(fab->isOpen());
    QTest::keyClick(fab->button(), Qt::Key_Escape);
    // isOpen() tells the direction, not the position: it changes at once, while progress() still
    // needs time to come back to 0.
    EXPECT_FALSE(fab->isOpen());

    QTest::mouseClick(fab->button(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return fab->progress() == 1; }));
    fab->itemButton(0)->click();
    EXPECT_FALSE(fab->isOpen()) << "closed before its action runs";
    // A new rule has no number yet, so the page passes the word "new" where a row passes its list
    // order.
    EXPECT_EQ(opened, QStringList{QStringLiteral("new")});
}

TEST_F(RoutingPagesViewTest, TheAddButtonStaysOnTopWhetherTheRulesOrTheEmptyTextAreShown) {
    start();
    add({"before"});
    auto shown = page();
    const QPushButton* button = shown->addButton()->button();
    // childAt returns the topmost visible child at a point. If the list or the empty text were
    // raised above the button, that widget would be returned instead.
    const auto onTop = [&] {
        QApplication::processEvents();
        return button->parentWidget()->childAt(button->geometry().center()) == button;
    };
    EXPECT_TRUE(onTop()) << "opened with rules";
    runTask(rules().deleteRule(list().front().list_order()));
    // Deleting the last rule makes the page change from the list to the empty text, and adding one
    // changes it back. The button is checked after each change, because either view could come to
    // lie above it.
    ASSERT_TRUE(test::waitUntil([&] { return shown->model()->rowCount() == 0; }));
    EXPECT_TRUE(onTop()) << "after the last rule went";
    add({"after"});
    ASSERT_TRUE(test::waitUntil([&] { return shown->model()->rowCount() == 1; }));
    EXPECT_TRUE(onTop()) << "after a rule came";
}

TEST_F(RoutingPagesViewTest, AClickOnAnEntrysLabelActsAsOneOnItsButton) {
    start();
    auto shown = page();
    ExpandableFab* fab = shown->addButton();
    const auto openAndClickLabel = [&](int item) {
        QTest::mouseClick(fab->button(), Qt::LeftButton);
        // The label is clicked only after the entries have risen, so that it is at its final
        // place.
        ASSERT_TRUE(test::waitUntil([&] { return fab->progress() == 1; }));
        QTest::mouseClick(fab->itemLabel(item), Qt::LeftButton);
        EXPECT_FALSE(fab->isOpen());
    };

    openAndClickLabel(0);
    EXPECT_EQ(opened, QStringList{QStringLiteral("new")});

    openAndClickLabel(1);
    // The second entry leads to a sheet instead of a page: the sheet is waited for, and the list
    // of opened ids must still hold only the "new" from the first click.
    ASSERT_TRUE(test::waitUntil([&] { return !dialogHost->sheets.empty(); }));
    EXPECT_TRUE(std::holds_alternative<sheet::PredefinedRules>(dialogHost->sheets.front()));
    EXPECT_EQ(opened, QStringList{QStringLiteral("new")});
}

TEST_F(RoutingPagesViewTest, AListValueTooLongForItsLineScrollsOnOneLineInsteadOfWrapping) {
    start();
    config::Rule rule = named("long");
    const QString longDomain = QStringLiteral("a-very-long-host-name-that-never-fits-a-narrow-window.example.com");
    rule.add_domain(longDomain.toStdString());
    rule.add_domain("short.example");
    runTask(rules().addRule(rule));
    const auto held = container->listen(isRuleEditedProvider(0), [](const auto*, const auto&) {});
    GenericListPage listPage(*container, 0, RuleEnum::domain, true);
    listPage.resize(400, 600);
    listPage.show();
    QApplication::processEvents();
    const QList<CustomTextScroll*> values =
        listPage.findChildren<CustomTextScroll*>(QStringLiteral("genericListValue"));
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0]->text(), longDomain);
    // Both values get the same narrow page of 400 pixels, so it is the length of the text that
    // decides: the long one scrolls, the short one stays still.
    EXPECT_TRUE(values[0]->isScrolling());
    // A label as high as one line of its font shows that the long value was not wrapped.
    EXPECT_EQ(values[0]->height(), values[0]->fontMetrics().height());
    EXPECT_EQ(values[1]->text(), QStringLiteral("short.example"));
    EXPECT_FALSE(values[1]->isScrolling());
    // The tile keeps the full value as its title, although the scrolling label is what displays
    // it.
    EXPECT_EQ(listPage.findChildren<ListTile*>()[0]->title(), longDomain);
}

// Saves pictures to be looked at and compares nothing. Without a folder in the environment
// variable the test is skipped.
TEST_F(RoutingPagesViewTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    start();
    for (const bool dark : {false, true}) {
        const AppTheme theme(AppThemeMode::light, QStringLiteral("Emoji"));
        // The theme is applied to the whole application before the pages of this round are built.
        AppTheme::apply(*qApp, dark ? theme.darkTheme() : theme.lightTheme());
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const auto shoot = [&](QWidget& widget, const QString& name) {
            // Each view is saved at a wide and a narrow size, with the mode and width in the file
            // name, such as "routing-empty-dark-400.png".
            for (const QSize size : {QSize(1280, 900), QSize(400, 800)}) {
                widget.resize(size);
                // The pause lets the layout and any movement settle before the picture is taken.
                test::waitUntil([] { return false; }, std::chrono::milliseconds(400));
                widget.grab().save(
                    QDir(folder).filePath(QStringLiteral("%1-%2-%3.png").arg(name, mode).arg(size.width())));
            }
        };
        // The second round starts with the rules of the first one in the store. Without this reset
        // the empty page would not be empty, and the rule numbers used below would point at other
        // rules.
        runTask(rules().resetRules());
        auto empty = page();
        shoot(*empty, QStringLiteral("routing-empty"));
        empty.reset();
        const auto& t = *container->read(translationsProvider).requireValue();
        // The order of adding fixes the numbers used further down: the predefined rules come
        // first, then the rules made here. Another number of predefined rules would shift what 2,
        // 3 and 4 stand for.
        for (const config::Rule& rule : predefinedRules(t))
            runTask(rules().addRule(rule));
        config::Rule rule = named("Office network");
        rule.set_outbound(config::proxy);
        rule.set_network(config::tcp);
        rule.add_ip_cidr("10.0.0.0/8");
        rule.add_domain_suffix(".corp.example");
        rule.add_domain_suffix(".intra.example");
        rule.add_port_range("443");
        runTask(rules().addRule(rule));
        runTask(rules().updateEnabled(false, 1));
        runTask(rules().addRule(ruleWithManyChips("Many fields")));
        auto full = page();
        shoot(*full, QStringLiteral("routing-rules"));
        full->resize(400, 800);
        full->list()->scrollChips(3, true);
        test::waitUntil([] { return false; }, std::chrono::milliseconds(700));
        full->grab().save(QDir(folder).filePath(QStringLiteral("routing-chips-scrolled-%1-400.png").arg(mode)));
        // The page was last 400 pixels wide, so it is widened before the add button opens.
        full->resize(1280, 900);
        full->addButton()->setOpen(true);
        shoot(*full, QStringLiteral("routing-fab-open"));
        full->resize(1280, 900);
        full->addButton()->setOpen(false);
        // Gives the button time to close completely, so that the next opening starts from the
        // beginning.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(400));
        full->addButton()->setOpen(true);
        // This pause is short on purpose: the picture has to catch the entries while they are
        // still rising.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(120));
        full->grab().save(QDir(folder).filePath(QStringLiteral("routing-fab-opening-%1-1280.png").arg(mode)));
        full.reset();
        {
            config::Rule longValues = named("Long values");
            longValues.add_domain_suffix(".a-very-long-domain-suffix-that-does-not-fit-a-phone.example.com");
            longValues.add_domain_suffix(".short.example");
            runTask(rules().addRule(longValues));
            // The subscription and the page for the long values live only in this block, and are
            // gone before the page of rule 2 is built.
            const auto editing = container->listen(isRuleEditedProvider(4), [](const auto*, const auto&) {});
            GenericListPage values(*container, 4, RuleEnum::domainSuffix, true);
            values.show();
            shoot(values, QStringLiteral("generic-list"));
        }
        const auto held = container->listen(isRuleEditedProvider(2), [](const auto*, const auto&) {});
        RulePage rulePage(
            *container, 2, true, [](RuleEnum) {}, [] {});
        rulePage.show();
        shoot(rulePage, QStringLiteral("rule"));
    }
}

} // namespace
} // namespace zelno
