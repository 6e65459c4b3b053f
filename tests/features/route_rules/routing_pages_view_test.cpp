#include "core/preferences/preferences.h"
#include "features/route_rules/model/rule_list_model.h"
#include "features/route_rules/notifier/rule_notifier.h"
#include "features/route_rules/view/routing_options_page.h"
#include "features/route_rules/view/rule_list_view.h"
#include "features/route_rules/view/rule_page.h"
#include "route_rules_fixture.h"
#include "ui/list_tile.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;

class RoutingPagesViewTest : public test::RouteRulesFixture {
protected:
    std::unique_ptr<RoutingOptionsPage> page(std::optional<QString> routeRule = std::nullopt) {
        auto made = std::make_unique<RoutingOptionsPage>(*container, routeRule, true,
                                                         [this](const QString& orderId) { opened << orderId; });
        made->resize(800, 900);
        made->show();
        return made;
    }
    QStringList menuEntries(RoutingOptionsPage& shown) {
        emit shown.menu()->aboutToShow();
        QStringList entries;
        for (const QAction* action : shown.menu()->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return entries;
    }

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
    emit shown->list()->openRequested(1);
    EXPECT_EQ(opened, QStringList{QStringLiteral("1")});
    emit shown->list()->toggleRequested(0, false);
    EXPECT_FALSE(list()[0].enabled());
    emit shown->list()->moveRequested(0, 2);
    EXPECT_EQ(names(), (QStringList{"b@0", "a@1"}));
    EXPECT_EQ(shown->model()->data(shown->model()->index(0), RuleListModel::NameRole), QStringLiteral("b"));
}

TEST_F(RoutingPagesViewTest, TheGeneralOptionsStayFoldedAcrossVisits) {
    start();
    auto first = page();
    auto* panel = first->findChild<QWidget*>(QStringLiteral("generalOptions"));
    EXPECT_GT(panel->maximumHeight(), 0);
    first->findChild<QAbstractButton*>(QStringLiteral("generalOptionsTab"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return panel->maximumHeight() == 0; }));
    EXPECT_FALSE(container->read(Preferences::showRouteGeneralOptions));
    first.reset();
    auto second = page();
    EXPECT_EQ(second->findChild<QWidget*>(QStringLiteral("generalOptions"))->maximumHeight(), 0);
}

TEST_F(RoutingPagesViewTest, ALinkOpeningThePageIsConfirmedOnceAndDeclinedChangesNothing) {
    start();
    add({"kept"});
    auto shown = page(routeRuleLinkOf({named("linked")}).section(u'=', 1));
    ASSERT_TRUE(test::waitUntil([&] { return dialogHost->dialogs.size() == 1; }));
    EXPECT_EQ(names(), QStringList{"kept@0"});
}

TEST_F(RoutingPagesViewTest, TheRulePageSavesOnlyAnEditedRule) {
    start();
    add({"a"});
    const auto held = container->listen(isRuleEditedProvider(0), [](const auto*, const auto&) {});
    int closed = 0;
    RulePage rulePage(
        *container, 0, true, [](RuleEnum) {}, [&closed] { ++closed; });
    rulePage.show();
    EXPECT_FALSE(rulePage.saveButton()->isEnabled());
    EXPECT_EQ(rulePage.row(RuleEnum::name)->subtitle(), QStringLiteral("a"));
    EXPECT_EQ(rulePage.row(RuleEnum::protocol)->subtitle(), QStringLiteral("All"));
    container->notifier(ruleNotifierProvider(0))
        .update(RuleEnum::protocol, std::vector<config::Protocol>{config::quic, config::tls});
    EXPECT_EQ(rulePage.row(RuleEnum::protocol)->subtitle(), QStringLiteral("QUIC, TLS"));
    EXPECT_TRUE(rulePage.saveButton()->isEnabled());
    rulePage.saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(list()[0].protocol_size(), 2);
}

TEST_F(RoutingPagesViewTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    start();
    for (const bool dark : {false, true}) {
        const AppTheme theme(AppThemeMode::light, QStringLiteral("Emoji"));
        AppTheme::apply(*qApp, dark ? theme.darkTheme() : theme.lightTheme());
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const auto shoot = [&](QWidget& widget, const QString& name) {
            for (const QSize size : {QSize(1280, 900), QSize(400, 800)}) {
                widget.resize(size);
                test::waitUntil([] { return false; }, std::chrono::milliseconds(400));
                widget.grab().save(
                    QDir(folder).filePath(QStringLiteral("%1-%2-%3.png").arg(name, mode).arg(size.width())));
            }
        };
        runTask(rules().resetRules());
        auto empty = page();
        shoot(*empty, QStringLiteral("routing-empty"));
        empty.reset();
        const auto& t = *container->read(translationsProvider).requireValue();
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
        auto full = page();
        shoot(*full, QStringLiteral("routing-rules"));
        full.reset();
        const auto held = container->listen(isRuleEditedProvider(2), [](const auto*, const auto&) {});
        RulePage rulePage(
            *container, 2, true, [](RuleEnum) {}, [] {});
        rulePage.show();
        shoot(rulePage, QStringLiteral("rule"));
    }
}

} // namespace
} // namespace zelno
