#include "app/router/router.h"
#include "core/links/link_parser.h"
#include "features/common/notifier/active_breakpoint_notifier.h"
#include "test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace zelno {
namespace {

struct RedirectCase {
    const char* name;
    bool isMobile;
    bool showProfiles;
    const char* start;
    const char* pendingLink;
    bool introCompleted;
    std::optional<bool> hasAnyProfile;
    const char* finalLocation;
    // The link the add-profile sheet is opened for; "" when none opens.
    const char* sheetLink;
};

// A link that leads on to another link `depth` times before it names a page.
QString nestedLink(int depth) {
    QString link = QStringLiteral("/home");
    for (int i = 0; i < depth; ++i)
        link = QStringLiteral("clash://install-config?url=") + QString::fromUtf8(QUrl::toPercentEncoding(link));
    return link;
}

class RouterFixture : public testing::Test {
protected:
    void SetUp() override { Scheduler::setCurrent(&scheduler); }
    void TearDown() override { Scheduler::setCurrent(nullptr); }

    std::unique_ptr<Router> makeRouter(RouteTable table) {
        Router::Environment environment{
            .introCompleted = [this] { return introCompleted; },
            .hasAnyProfile = [this] { return hasAnyProfile; },
            .openAddProfile = [this](const QString& link) { sheets << link; },
            .linkNotOpened = [this](const QString& link) { notOpened << link; },
        };
        return std::make_unique<Router>(std::move(table), std::move(environment));
    }
    QString location(const Router& router) const {
        return router.current() ? router.current()->location : QStringLiteral("<error page>");
    }

    VirtualScheduler scheduler;
    bool introCompleted = true;
    std::optional<bool> hasAnyProfile = false;
    QStringList sheets;
    QStringList notOpened;
};

class RedirectTableTest : public RouterFixture, public testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectTableTest, EndsWhereTheCaseSays) {
    const RedirectCase& c = GetParam();
    introCompleted = c.introCompleted;
    hasAnyProfile = c.hasAnyProfile;
    auto router = makeRouter(RouteTable::build(c.isMobile, c.showProfiles));
    router->go(QString::fromUtf8(c.start));
    if (*c.pendingLink)
        router->deliverDeepLink(QString::fromUtf8(c.pendingLink));
    EXPECT_TRUE(sheets.isEmpty()) << "the sheet opens only after the frame";
    scheduler.runDue();
    EXPECT_EQ(location(*router), QString::fromUtf8(c.finalLocation));
    EXPECT_EQ(router->pendingDeepLink(), QString());
    const QStringList expectedSheets = *c.sheetLink ? QStringList{QString::fromUtf8(c.sheetLink)} : QStringList{};
    EXPECT_EQ(sheets, expectedSheets);
}

const RedirectCase redirectCases[] = {
    {"first run goes to the intro", false, false, "/home", "", false, false, "/intro", ""},
    {"first run keeps a pending link for the intro, encoded", false, false, "/home", "zelno://import/X", false, false,
     "/intro?url=zelno%3A%2F%2Fimport%2FX", ""},
    {"first run encodes a link's own query and fragment", true, false, "/settings",
     "zelno://import/https://h/sub?token=a&x=b#N", false, false,
     "/intro?url=zelno%3A%2F%2Fimport%2Fhttps%3A%2F%2Fh%2Fsub%3Ftoken%3Da%26x%3Db%23N", ""},
    {"completed intro with an import link opens the sheet", false, false, "/intro?url=zelno%3A%2F%2Fimport%2FX", "",
     true, false, "/home", "zelno://import/X"},
    {"completed intro reads the whole encoded link back", false, false,
     "/intro?url=zelno%3A%2F%2Fimport%2Fhttps%3A%2F%2Fh%2Fsub%3Ftoken%3Da%26x%3Db%23N", "", true, false, "/home",
     "zelno://import/https://h/sub?token=a&x=b#N"},
    {"completed intro without a link goes home", false, false, "/intro", "", true, false, "/home", ""},
    {"a link that is no import is dropped on the intro", false, false, "/intro", "zelno://other/X", true, false,
     "/home", ""},
    {"url query is handled like a delivered link", false, false, "/home?url=zelno://import/X", "", true, false, "/home",
     "zelno://import/X"},
    {"a link arriving on a settings page opens the sheet", false, false, "/settings/general", "zelno://import/X", true,
     false, "/home", "zelno://import/X"},
    {"chain options without any profile go to settings", false, false, "/settings/chain-options", "", true, false,
     "/settings", ""},
    {"chain options open while the profiles load", false, false, "/settings/chain-options", "", true, std::nullopt,
     "/settings/chain-options", ""},
    {"chain options open with a profile", true, false, "/settings/chain-options", "", true, true,
     "/settings/chain-options", ""},
    {"a route-rule link leads to the routing page with its query", false, false,
     "zelno:///settings/routing-options?routeRule=abc", "", true, false, "/settings/routing-options?routeRule=abc", ""},
    {"no profiles branch without profiles: error page, then home", false, false, "/profiles", "", true, false, "/home",
     ""},
    {"profiles branch with profiles", false, true, "/profiles/profile-details/p1", "", true, true,
     "/profiles/profile-details/p1", ""},
    {"mobile keeps profile details under home", true, false, "/home/profile-details/p1", "", true, true,
     "/home/profile-details/p1", ""},
    {"unknown rule field: error page, then home", false, false, "/settings/routing-options/rule/3/generic-list/nope",
     "", true, false, "/home", ""},
    {"known rule field", false, false, "/settings/routing-options/rule/new/generic-list/portRange", "", true, false,
     "/settings/routing-options/rule/new/generic-list/portRange", ""},
    {"a link the router cannot place ends at home", false, false, "clash://install-config?url=https://h/sub", "", true,
     false, "/home", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, RedirectTableTest, testing::ValuesIn(redirectCases));

struct UnopenedCase {
    const char* name;
    const char* start;
    const char* pendingLink;
    bool introCompleted;
    // The link the user is told was not opened; "" when the link opens something.
    const char* told;
};

class UnopenedLinkTest : public RouterFixture, public testing::WithParamInterface<UnopenedCase> {};

// A deep link that leads nowhere is not dropped without a word, once, after the frame; one that opens something says
// nothing more.
TEST_P(UnopenedLinkTest, IsToldOfAfterTheFrame) {
    const UnopenedCase& c = GetParam();
    introCompleted = c.introCompleted;
    auto router = makeRouter(RouteTable::build(false, false));
    router->go(QString::fromUtf8(c.start));
    if (*c.pendingLink)
        router->deliverDeepLink(QString::fromUtf8(c.pendingLink));
    EXPECT_TRUE(notOpened.isEmpty()) << "told only after the frame";
    scheduler.runDue();
    EXPECT_EQ(notOpened, *c.told ? QStringList{QString::fromUtf8(c.told)} : QStringList{});
}

const UnopenedCase unopenedCases[] = {
    {"another host of the app's scheme", "/home", "zelno://install-config?url=https%3A%2F%2Fh.example%2Fsub", true,
     "zelno://install-config?url=https%3A%2F%2Fh.example%2Fsub"},
    {"the same as a location", "zelno://install-config?url=https%3A%2F%2Fh.example%2Fsub", "", true,
     "zelno://install-config?url=https%3A%2F%2Fh.example%2Fsub"},
    {"a link no import dropped on the intro", "/intro", "zelno://other/X", true, "zelno://other/X"},
    {"a path without a route", "zelno:///settings/nowhere", "", true, "zelno:///settings/nowhere"},
    {"an import link opens the sheet", "/home", "zelno://import/https://h.example/sub", true, ""},
    {"a route link opens its page", "zelno:///settings/routing-options?routeRule=abc", "", true, ""},
    {"a first run keeps the link for the intro", "/home", "zelno://install-config?url=x", false, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnopenedLinkTest, testing::ValuesIn(unopenedCases));

TEST_F(RouterFixture, EveryDeepLinkTheReadmeShowsOpensTheSheetForItsSubscription) {
    QFile readme(QStringLiteral(ZELNO_README_PATH));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    QStringList links;
    const QRegularExpression quoted(QStringLiteral("`(zelno://[^`]+)`"));
    for (const auto& match : quoted.globalMatch(text))
        links << match.captured(1);
    ASSERT_FALSE(links.isEmpty());
    // The README offers the query form with the other schemes as well.
    for (const QString& link : QStringList(links)) {
        if (!link.contains(u'?'))
            continue;
        for (const QString& scheme : LinkParser::deepLinkSchemes())
            links << scheme + link.mid(link.indexOf(u':'));
    }

    for (const QString& link : links) {
        auto router = makeRouter(RouteTable::build(false, false));
        router->go(QStringLiteral("/settings"));
        sheets.clear();
        router->deliverDeepLink(link);
        scheduler.runDue();
        EXPECT_EQ(sheets, QStringList{link}) << link.toStdString();
        const auto parsed = LinkParser::parse(link);
        ASSERT_TRUE(parsed) << link.toStdString();
        EXPECT_EQ(parsed->url, QStringLiteral("https://provider.example/sub")) << link.toStdString();
        EXPECT_EQ(parsed->name, QStringLiteral("My provider")) << link.toStdString();
    }
}

TEST_F(RouterFixture, FiveRedirectsAreFollowedAndASixthShowsTheErrorPage) {
    auto router = makeRouter(RouteTable::build(false, false));
    // Each level is one redirect, and naming the page at the end one more.
    router->go(QStringLiteral("/settings"));
    router->go(nestedLink(4));
    EXPECT_EQ(location(*router), QStringLiteral("/home"));

    router->go(QStringLiteral("/settings"));
    router->go(nestedLink(5));
    EXPECT_TRUE(router->isErrorPage());
    scheduler.runDue();
    EXPECT_EQ(location(*router), QStringLiteral("/home"));
}

TEST_F(RouterFixture, TheLoadingTableHasOnlyABlankHomeAndKeepsAPendingLink) {
    auto router = makeRouter(RouteTable::loading());
    router->go(QStringLiteral("/home"));
    EXPECT_EQ(location(*router), QStringLiteral("/home"));
    router->go(QStringLiteral("/intro"));
    EXPECT_TRUE(router->isErrorPage());
    scheduler.runDue();
    router->deliverDeepLink(QStringLiteral("zelno://import/X"));
    scheduler.runDue();
    EXPECT_EQ(router->pendingDeepLink(), QStringLiteral("zelno://import/X"));
    EXPECT_TRUE(sheets.isEmpty());

    router->setTable(RouteTable::build(false, false));
    scheduler.runDue();
    EXPECT_EQ(location(*router), QStringLiteral("/home"));
    EXPECT_EQ(sheets, QStringList{QStringLiteral("zelno://import/X")});
}

TEST_F(RouterFixture, ATableSwapThatDropsTheCurrentRouteEndsAtHome) {
    auto router = makeRouter(RouteTable::build(false, true));
    router->go(QStringLiteral("/profiles"));
    EXPECT_EQ(router->currentBranch(), 1);
    router->setTable(RouteTable::build(false, false));
    EXPECT_TRUE(router->isErrorPage());
    scheduler.runDue();
    EXPECT_EQ(location(*router), QStringLiteral("/home"));
    EXPECT_EQ(router->currentBranch(), 0);
}

TEST_F(RouterFixture, GoingBackFromTheSettingsRootGoesHomeAndFromASubPageToItsParent) {
    auto router = makeRouter(RouteTable::build(false, false));
    router->go(QStringLiteral("/settings/dns-options"));
    router->pop();
    EXPECT_EQ(location(*router), QStringLiteral("/settings"));
    router->pop();
    EXPECT_EQ(location(*router), QStringLiteral("/home"));
}

TEST_F(RouterFixture, BranchesRememberTheirPageAndResetToTheirRoot) {
    auto router = makeRouter(RouteTable::build(false, false));
    router->go(QStringLiteral("/settings/dns-options"));
    router->goBranch(0, false);
    EXPECT_EQ(location(*router), QStringLiteral("/home"));
    router->goBranch(1, false);
    EXPECT_EQ(location(*router), QStringLiteral("/settings/dns-options"));
    router->goBranch(1, true);
    EXPECT_EQ(location(*router), QStringLiteral("/settings"));
}

TEST_F(RouterFixture, TheStartLocationOfTheDefaultRoute) {
    EXPECT_EQ(Router::initialLocation(QStringLiteral("/")), QStringLiteral("/home"));
    EXPECT_EQ(Router::initialLocation(QString()), QStringLiteral("/home"));
    EXPECT_EQ(Router::initialLocation(QStringLiteral("/settings/general")), QStringLiteral("/settings/general"));
    EXPECT_EQ(Router::initialLocation(QStringLiteral("?url=x")), QStringLiteral("/?url=x"));
}

TEST_F(RouterFixture, AnExitHookDelaysLeavingAndCanRefuseIt) {
    auto router = makeRouter(RouteTable::build(false, false));
    bool allow = false;
    QStringList left;
    router->setExitHook(QStringLiteral("rule"), [&](const RouteMatch&, const MatchedRoute& route) -> QCoro::Task<bool> {
        left << route.location;
        co_return allow;
    });
    router->go(QStringLiteral("/settings/routing-options/rule/3/generic-list/domain"));
    router->go(QStringLiteral("/settings/routing-options/rule/3"));
    EXPECT_TRUE(left.isEmpty()) << "the rule stays in the chain";
    router->pop();
    EXPECT_EQ(left, QStringList{QStringLiteral("/settings/routing-options/rule/3")});
    EXPECT_EQ(location(*router), QStringLiteral("/settings/routing-options/rule/3"));
    allow = true;
    router->pop();
    EXPECT_EQ(location(*router), QStringLiteral("/settings/routing-options"));
}

// ---------------------------------------------------------------- tables

struct NameCase {
    const char* name;
    bool isMobile;
    bool showProfiles;
    const char* location;
};

class NamesTest : public testing::TestWithParam<NameCase> {};

TEST_P(NamesTest, ResolveInTheTableAtHand) {
    const NameCase& c = GetParam();
    const auto table = RouteTable::build(c.isMobile, c.showProfiles);
    const auto location = table.locationFor(QString::fromUtf8(c.name), {{QStringLiteral("id"), QStringLiteral("p 1")}});
    if (*c.location) {
        ASSERT_TRUE(location);
        EXPECT_EQ(*location, QString::fromUtf8(c.location));
        EXPECT_EQ(table.match(*location)->name(), QString::fromUtf8(c.name));
    } else {
        EXPECT_FALSE(location);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamesTest,
    testing::Values(NameCase{"logs", true, false, "/settings/logs"}, NameCase{"logs", false, false, "/logs"},
                    NameCase{"about", true, false, "/settings/about"}, NameCase{"about", false, true, "/about"},
                    NameCase{"profileDetails", true, false, "/home/profile-details/p%201"},
                    NameCase{"profileDetails", false, true, "/profiles/profile-details/p%201"},
                    NameCase{"profileDetails", false, false, ""}, NameCase{"profiles", true, true, ""},
                    NameCase{"perAppProxy", false, false, "/settings/routing-options/per-app-proxy"},
                    NameCase{"intro", true, false, "/intro"}));

TEST(RouteTableTest, BranchesOfEachLayout) {
    EXPECT_EQ(RouteTable::build(true, true).branches(), (QStringList{"home", "settings"}));
    EXPECT_EQ(RouteTable::build(false, false).branches(), (QStringList{"home", "settings", "logs", "about"}));
    EXPECT_EQ(RouteTable::build(false, true).branches(),
              (QStringList{"home", "profiles", "settings", "logs", "about"}));
    EXPECT_EQ(nameOfBranch(false, true, 2), QStringLiteral("settings"));
    EXPECT_EQ(nameOfBranch(false, false, 2), QStringLiteral("logs"));
    EXPECT_EQ(nameOfBranch(true, true, 1), QStringLiteral("settings"));
}

// Pages are found by route id, so every route of every table has one, under its own name.
TEST(RouteTableTest, EveryRouteHasARouteIdOfItsName) {
    std::function<void(const std::vector<RouteDef>&)> check = [&](const std::vector<RouteDef>& routes) {
        for (const RouteDef& route : routes) {
            const auto id = routeIdNamed(route.name);
            ASSERT_TRUE(id) << route.name.toStdString();
            EXPECT_EQ(nameOf(*id), route.name);
            check(route.children);
        }
    };
    for (const bool isMobile : {true, false})
        for (const bool showProfiles : {true, false})
            check(RouteTable::build(isMobile, showProfiles).routes());
    EXPECT_EQ(routeIdNamed(QStringLiteral("Home")), std::nullopt);
    EXPECT_EQ(routeIdNamed(QString()), std::nullopt);
}

TEST(RouteTableTest, TransitionsAndParameters) {
    const auto table = RouteTable::build(false, false);
    const auto rule = table.match(QStringLiteral("/settings/routing-options/rule/new"));
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->leaf().transition, TransitionType::slide);
    EXPECT_EQ(rule->chain.front().transition, std::nullopt);
    EXPECT_EQ(parseOrderId(rule->parameter(QStringLiteral("orderId"))), std::nullopt);
    EXPECT_EQ(parseOrderId(QStringLiteral("12")), 12);
    EXPECT_EQ(parseOrderId(QStringLiteral("1x")), std::nullopt);
    EXPECT_EQ(table.match(QStringLiteral("/home/proxies"))->leaf().transition, TransitionType::fade);
    EXPECT_FALSE(table.match(QStringLiteral("/intro"))->branch);
}

// ---------------------------------------------------------------- breakpoints

TEST(BreakpointTest, ClassesAtTheEdges) {
    EXPECT_EQ(Breakpoint(599.9).activeBreakpoint(), Breakpoints::mobile);
    EXPECT_EQ(Breakpoint(600).activeBreakpoint(), Breakpoints::tablet);
    EXPECT_EQ(Breakpoint(839.9).activeBreakpoint(), Breakpoints::tablet);
    EXPECT_EQ(Breakpoint(840).activeBreakpoint(), Breakpoints::desktop);
    EXPECT_EQ(Breakpoint(std::nan("")).activeBreakpoint(), Breakpoints::desktop);
    EXPECT_EQ(textOf(Breakpoint(600)), QStringLiteral("Breakpoint{name: tablet, width: 600}"));
    EXPECT_EQ(textOf(Breakpoints::desktop), QStringLiteral("Breakpoints.desktop"));
}

TEST(BreakpointTest, AnEqualClassDoesNotWakeWatchers) {
    ProviderContainer container;
    std::vector<std::optional<bool>> seen;
    auto subscription = container.listen(
        isMobileBreakpointProvider, [&](const auto*, const std::optional<bool>& next) { seen.push_back(next); }, true);
    auto& notifier = container.notifier(activeBreakpointNotifierProvider);
    notifier.update(Breakpoints::tablet);
    notifier.update(Breakpoints::tablet);
    notifier.update(Breakpoints::desktop);
    notifier.update(Breakpoints::mobile);
    EXPECT_EQ(seen, (std::vector<std::optional<bool>>{std::nullopt, false, true}));
}

} // namespace
} // namespace zelno
