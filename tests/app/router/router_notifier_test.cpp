#include "app/deep_links/my_app_links.h"
#include "app/router/router_notifier.h"
#include "core/preferences/preferences.h"
#include "fakes/shell_fixture.h"
#include "features/common/notifier/active_breakpoint_notifier.h"
#include "features/profile/data/active_profile.h"
#include "features/route_rules/notifier/rule_notifier.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;
using test::waitUntil;

class RecordingRuleNotifier final : public RuleNotifier {
public:
    explicit RecordingRuleNotifier(QStringList& saves)
        : m_saves(saves) {}
    config::Rule build(Ref&) override { return {}; }
    QCoro::Task<> save() override {
        m_saves << QString::number(arg().value_or(-1));
        co_return;
    }

private:
    QStringList& m_saves;
};

class RouterNotifierTest : public test::ShellFixture {
protected:
    ProviderContainer& start(std::vector<Override> overrides = {}) {
        overrides.push_back(hasAnyProfileProvider.overrideWith([this](Ref&) { return Stream<bool>::value(hasAny); }));
        overrides.push_back(
            isRuleEditedProvider.overrideWith([](Ref&, const std::optional<int>& orderId) { return orderId == 3; }));
        overrides.push_back(
            ruleNotifierProvider.overrideWith([this] { return std::make_unique<RecordingRuleNotifier>(saves); }));
        overrides.push_back(linkInboxProvider.overrideWithValue(inbox));
        auto& scope = open(std::move(overrides));
        routerSubscription = scope.listen(routerNotifierProvider, [](const auto*, const auto&) {});
        return scope;
    }
    Router& router() { return *container->read(routerNotifierProvider); }
    QString location() { return router().current() ? router().current()->location : QStringLiteral("<error page>"); }
    void setIntroCompleted(bool completed) {
        runTask(container->notifier(Preferences::introCompleted).update(completed));
    }

    bool hasAny = false;
    QStringList saves;
    std::shared_ptr<LinkInbox> inbox = std::make_shared<LinkInbox>();
    ProviderSubscription<std::shared_ptr<Router>> routerSubscription;
};

TEST_F(RouterNotifierTest, TheRealTableComesWithTheFirstLayoutClassAndSendsAFirstRunToTheIntro) {
    start();
    EXPECT_TRUE(router().table().isLoading());
    EXPECT_EQ(location(), QStringLiteral("/home"));
    container->notifier(activeBreakpointNotifierProvider).update(Breakpoints::desktop);
    EXPECT_EQ(router().table().branches(), (QStringList{"home", "settings", "logs", "about"}));
    EXPECT_EQ(location(), QStringLiteral("/intro"));
    setIntroCompleted(true);
    EXPECT_EQ(location(), QStringLiteral("/home"));
    container->notifier(activeBreakpointNotifierProvider).update(Breakpoints::mobile);
    EXPECT_EQ(router().table().branches(), (QStringList{"home", "settings"}));
}

TEST_F(RouterNotifierTest, AFirstRunLinkIsConfirmedNamingTheSubscriptionHostAfterTheIntro) {
    start();
    container->notifier(activeBreakpointNotifierProvider).update(Breakpoints::tablet);
    router().deliverDeepLink(QStringLiteral("zelno://import/http://127.0.0.1:8080/sub?token=a&x=b#Mine"));
    EXPECT_TRUE(location().startsWith(QStringLiteral("/intro?url=")));
    dialogHost->answers.push_back(DialogAnswer::accepted());
    setIntroCompleted(true);
    EXPECT_EQ(location(), QStringLiteral("/home"));
    ASSERT_TRUE(waitUntil([&] { return !dialogHost->sheets.empty(); }));
    ASSERT_EQ(dialogHost->dialogs.size(), 1u);
    EXPECT_EQ(test::describeRequest(dialogHost->dialogs[0]),
              QStringLiteral("confirmation: Add profile? | An external link from \"127.0.0.1\" is requesting to add a "
                             "new profile. Do you want to import it?"));
    EXPECT_EQ(test::describeSheet(dialogHost->sheets[0]),
              QStringLiteral("addProfile zelno://import/http://127.0.0.1:8080/sub?token=a&x=b#Mine"));
}

TEST_F(RouterNotifierTest, ALinkThatStartedTheAppIsActedOnOnceTheRealTableComes) {
    inbox->deliver(QStringLiteral("zelno:///settings/dns-options"));
    start();
    setIntroCompleted(true);
    EXPECT_EQ(location(), QStringLiteral("/home"));
    EXPECT_EQ(router().pendingDeepLink(), QStringLiteral("zelno:///settings/dns-options"));
    container->notifier(activeBreakpointNotifierProvider).update(Breakpoints::desktop);
    EXPECT_EQ(location(), QStringLiteral("/settings/dns-options"));
    EXPECT_TRUE(router().pendingDeepLink().isEmpty());
}

TEST_F(RouterNotifierTest, TheSameLinkHandedOverTwiceActsBothTimes) {
    start();
    setIntroCompleted(true);
    container->notifier(activeBreakpointNotifierProvider).update(Breakpoints::desktop);
    const QString link = QStringLiteral("zelno:///settings/dns-options");
    inbox->deliver(link);
    ASSERT_EQ(location(), QStringLiteral("/settings/dns-options"));
    router().go(QStringLiteral("/home"));

    inbox->deliver(link);

    EXPECT_EQ(location(), QStringLiteral("/settings/dns-options"));
}

TEST_F(RouterNotifierTest, ALinkFromOutsideIsPrintedWithItsCredentialsMasked) {
    start();
    container->notifier(activeBreakpointNotifierProvider).update(Breakpoints::desktop);
    inbox->deliver(QStringLiteral("zelno://import/https://alice:hunter2@sub.example/s?token=t0ken#Mine"));
    ASSERT_TRUE(location().startsWith(QStringLiteral("/intro?url=")));

    // What the provider observer prints of each.
    const QString link = describe(container->read(myAppLinksProvider));
    const QString router = describe(container->read(routerNotifierProvider));
    for (const auto* secret : {"alice", "hunter2", "t0ken"}) {
        EXPECT_FALSE(link.contains(QLatin1String(secret))) << secret;
        EXPECT_FALSE(router.contains(QLatin1String(secret))) << secret;
    }
    EXPECT_EQ(link, QStringLiteral("AsyncData(value: zelno://***@sub.example/s?***#Mine)"));
    EXPECT_EQ(router, QStringLiteral("Router(/intro?***)"));
}

TEST_F(RouterNotifierTest, ACancelledConfirmationShowsNoSheet) {
    start();
    setIntroCompleted(true);
    container->notifier(activeBreakpointNotifierProvider).update(Breakpoints::desktop);
    dialogHost->answers.push_back(DialogAnswer::cancelled());
    router().go(QStringLiteral("/home?url=zelno://import/X"));
    ASSERT_TRUE(waitUntil([&] { return !dialogHost->dialogs.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogHost->sheets.empty());
    EXPECT_EQ(location(), QStringLiteral("/home"));
}

TEST_F(RouterNotifierTest, LeavingAnEditedRuleSavesItAndSaysSo) {
    start();
    setIntroCompleted(true);
    container->notifier(activeBreakpointNotifierProvider).update(Breakpoints::desktop);
    router().go(QStringLiteral("/settings/routing-options/rule/new"));
    router().pop();
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/settings/routing-options"); }));
    router().go(QStringLiteral("/settings/routing-options/rule/4"));
    router().pop();
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/settings/routing-options"); }));
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_TRUE(toastTexts().isEmpty());

    router().go(QStringLiteral("/settings/routing-options/rule/3"));
    router().pop();
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/settings/routing-options"); }));
    EXPECT_EQ(saves, QStringList{QStringLiteral("3")});
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Changes auto-saved successfully")});
}

} // namespace
} // namespace zelno
