/*
 * Exercises the notifier behind the proxies page, from the core's stream of groups through the
 * sort mode to the value listeners see, and back through proxy changes and delay tests. Each test
 * prepares the core, marks the connection as running and calls watch(), which records every
 * delivered value in order. The order matters, since several tests look at the first state after
 * an action and not only at the last one. Calls are checked on the core's side, failures by the
 * exception raised and the line logged.
 */
#include "core/localization/locale_preferences.h"
#include "core/model/failure_error.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/notification/toast_layer.h"
#include "features/proxy/model/proxy_failure.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/proxy/notifier/proxies_sort_notifier.h"
#include "running_core_fixture.h"

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

class ProxiesOverviewTest : public RunningCoreFixture {
protected:
    ProxiesOverviewNotifier& notifier() { return container->notifier(proxiesOverviewNotifierProvider); }

    // Starts a fresh record, and the final true puts the present value into it during the call.
    // That is why value() may be used directly after watch().
    void watch() {
        states.clear();
        watching = container->listen(
            proxiesOverviewNotifierProvider,
            [this](const AsyncValue<ProxyGroup>*, const AsyncValue<ProxyGroup>& next) { states.push_back(next); },
            true);
    }

    // Needs at least one recorded state, so watch() has to come first. The reference points into
    // the vector and is invalid once another state is added.
    const AsyncValue<ProxyGroup>& value() { return states.back(); }

    // Waits for a data value whose group has these tags in this order.
    bool shows(const QStringList& tags) {
        return waitUntil([&] {
            return value().isData() && value().valueOrNull()->hasGroup() && value().valueOrNull()->tags() == tags;
        });
    }

    // The state must hold an error, as rethrowing a null exception pointer is undefined. An
    // exception that is not a FailureError gives null, which the callers assert against.
    static const ProxyFailure* failureOf(const AsyncValue<ProxyGroup>& state) {
        try {
            std::rethrow_exception(state.error());
        } catch (const FailureError& error) {
            return error.failure<ProxyFailure>();
        } catch (...) {
        }
        return nullptr;
    }

    std::vector<AsyncValue<ProxyGroup>> states;
    ProviderSubscription<AsyncValue<ProxyGroup>> watching;
};

TEST_F(ProxiesOverviewTest, WithoutAConnectionTheValueFailsAtOnceAndTheCoreIsNotAsked) {
    watch();
    // Exactly one state: the failure is the first value delivered, with no loading state ahead of
    // it.
    ASSERT_EQ(states.size(), 1u);
    ASSERT_TRUE(value().isError());
    const auto* failure = failureOf(value());
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, ProxyFailure{ServiceNotRunning{}});
    EXPECT_EQ(callCount("OutboundsInfo"), 0);
}

TEST_F(ProxiesOverviewTest, ItOutlivesItsLastListenerByFifteenSeconds) {
    // Set up before the first listener, so that the countdown started by closing it runs on
    // virtual time.
    VirtualScheduler time;
    watch();
    watching.close();
    time.advance(14900ms);
    EXPECT_TRUE(container->exists(proxiesOverviewNotifierProvider));
    // Listening again has to cancel the countdown. When the second one has run for 14.9 s, 29.8 s
    // have passed since the first close and the provider still exists. Another 0.2 s makes 15.1 s,
    // past the limit.
    watch();
    watching.close();
    time.advance(14900ms);
    EXPECT_TRUE(container->exists(proxiesOverviewNotifierProvider));
    time.advance(200ms);
    EXPECT_FALSE(container->exists(proxiesOverviewNotifierProvider));
}

TEST_F(ProxiesOverviewTest, AStoppedCoreReportsNoGroup) {
    setRunning(true);
    watch();
    EXPECT_TRUE(value().isLoading());
    ASSERT_TRUE(waitUntil([&] { return value().isData(); }));
    // The value is data without a group, which listeners must tell apart from both an error and a
    // group with no items.
    EXPECT_FALSE(value().valueOrNull()->hasGroup());
}

TEST_F(ProxiesOverviewTest, TheGroupFollowsTheSortModeAndAChangeResubscribes) {
    startCore({"b", "a", "d", "c"});
    // Only b and d have planned delays.
    planDelays({{"b", 120}, {"d", 80}});
    // The mode is set before watching, so the first group shown is already in name order.
    runTask(container->notifier(proxiesSortNotifierProvider).update(ProxiesSort::name));
    setRunning(true);
    watch();
    ASSERT_TRUE(shows({"a", "b", "c", "d"}));

    // Two of four tested: 80 and 120 first, the untested after them.
    ASSERT_TRUE(runTask(service->urlTest(QStringLiteral("b"))));
    ASSERT_TRUE(runTask(service->urlTest(QStringLiteral("d"))));
    // Remembers where the next state will land, so the one delivered first after the mode change
    // can be looked at even if more have followed.
    const std::size_t before = states.size();
    runTask(container->notifier(proxiesSortNotifierProvider).update(ProxiesSort::delay));
    // Loading, still carrying the group, until the new subscription's first event.
    ASSERT_GT(states.size(), before);
    EXPECT_TRUE(states[before].isLoading());
    EXPECT_EQ(states[before].valueOrNull()->tags(), (QStringList{"a", "b", "c", "d"}));
    ASSERT_TRUE(waitUntil([&] { return value().isData(); }));
    // The delay order starts with d (80) and b (120). Only those two places are compared, so the
    // order of a and c is left open.
    EXPECT_EQ(value().valueOrNull()->tags().mid(0, 2), (QStringList{"d", "b"}));
    // One subscription from watch() and one from the change of mode.
    EXPECT_EQ(callCount("OutboundsInfo"), 2);

    runTask(container->notifier(proxiesSortNotifierProvider).update(ProxiesSort::unsorted));
    ASSERT_TRUE(shows({"b", "a", "d", "c"}));
}

TEST_F(ProxiesOverviewTest, ChangingTheProxySelectsItInTheCoreAndInTheHeldGroup) {
    startCore({"alpha", "beta"});
    setRunning(true);
    watch();
    ASSERT_TRUE(shows({"alpha", "beta"}));
    const std::size_t before = states.size();

    runTask(notifier().changeProxy(QStringLiteral("select"), QStringLiteral("beta")));
    EXPECT_EQ(received().last_select_outbound().outboundtag(), "beta");
    ASSERT_GT(states.size(), before);
    // A reference into the recorded states. The code below must not wait for further events while
    // using it, as a new state could move the vector's contents. Tests that act again before
    // comparing take a copy instead.
    const ProxyGroup& group = *value().valueOrNull();
    EXPECT_EQ(group.selected(), "beta");
    // Where the sort puts it once the test that follows the choice has a result.
    const qsizetype beta = group.tags().indexOf(QStringLiteral("beta"));
    ASSERT_GE(beta, 0);
    // The item's own flag has to agree with the group's selection, wherever the item has ended up.
    EXPECT_TRUE(group.item(int(beta)).isselected());
    EXPECT_EQ(
        logs->lines().filter(QStringLiteral("changing proxy")),
        QStringList{QStringLiteral("D ProxiesOverviewNotifier: changing proxy, group: [select] - outbound: [beta]")});
}

// Home reads "Connecting..." until the server in use has a delay: a server chosen while connected is tested at once,
// as the one a connect starts with is, without waiting for the user's test.
TEST_F(ProxiesOverviewTest, AServerChosenWhileConnectedIsTestedAtOnce) {
    startCore({"alpha", "beta"});
    planDelays({{"alpha", 300}, {"beta", 40}});
    setRunning(true);
    watch();
    // Declared before the subscription whose callback writes to it, so it is destroyed after that
    // subscription.
    std::optional<qcore::OutboundInfo> active;
    // The subscription lives in this variable. It has to stay in scope until the last wait, or no
    // further values would arrive.
    const auto following = container->listen(
        activeProxyNotifierProvider,
        [&active](const auto*, const AsyncValue<qcore::OutboundInfo>& next) {
            if (next.isData())
                active = *next.valueOrNull();
        },
        true);
    ASSERT_TRUE(shows({"alpha", "beta"}));

    runTask(notifier().changeProxy(QStringLiteral("select"), QStringLiteral("beta")));

    // The test asks for the chosen server alone and not for its group.
    EXPECT_EQ(received().last_url_test().tag(), "beta");
    // Both conditions are needed: the tag shows that the active proxy has changed, and 40 is the
    // delay planned for beta, not the 300 of alpha.
    ASSERT_TRUE(waitUntil([&] { return active && active->tag() == "beta" && active->urltestdelay() == 40; }));
}

TEST_F(ProxiesOverviewTest, ASelectionOfATagTheGroupLacksLeavesTheValue) {
    startCore({"alpha", "beta"});
    setRunning(true);
    watch();
    ASSERT_TRUE(shows({"alpha", "beta"}));
    // The core is made to accept whatever it is asked, so the call succeeds for a tag it does not
    // have. What remains is the held group, which finds no gamma and has to stay as it is.
    script("SelectOutbound", [](qstandin::Outcome& outcome) { outcome.mutable_response()->set_code(qcommon::OK); });
    // A copy, because the recorded states may move while the next task runs.
    const auto held = *value().valueOrNull();

    runTask(notifier().changeProxy(QStringLiteral("select"), QStringLiteral("gamma")));
    EXPECT_EQ(*value().valueOrNull(), held);
}

TEST_F(ProxiesOverviewTest, AFailedSelectionIsLoggedAndRaisedAndChangesNothing) {
    startCore({"alpha", "beta"});
    setRunning(true);
    watch();
    ASSERT_TRUE(shows({"alpha", "beta"}));
    const auto held = *value().valueOrNull();

    try {
        // No answer is scripted: the core itself refuses the unknown group, and its message has to
        // appear in the failure's text.
        runTask(notifier().changeProxy(QStringLiteral("other"), QStringLiteral("beta")));
        FAIL() << "no failure raised";
    } catch (const FailureError& error) {
        EXPECT_EQ(
            QString::fromUtf8(error.what()),
            QStringLiteral("ProxyFailure.unexpected(error: FAILED no outbound group \"other\", stackTrace: null)"));
    }
    EXPECT_EQ(*value().valueOrNull(), held);
    EXPECT_EQ(held.selected(), "alpha");
    EXPECT_EQ(logs->lines().filter(QStringLiteral("error selecting outbound")),
              QStringList{QStringLiteral("W ProxiesOverviewNotifier: error selecting outbound")});
}

// A server the engine cannot serve: the user reads why, as the core logged it when it left the server out, and the
// previous choice stays.
TEST_F(ProxiesOverviewTest, ASelectionTheCoreRefusesSaysWhyAndKeepsThePreviousChoice) {
    startCore({"alpha", "beta"});
    setRunning(true);
    watch();
    ASSERT_TRUE(shows({"alpha", "beta"}));
    // Waits for the translations first, since the expected toast is a translated sentence.
    runTask(container->future(translationsProvider));
    // The test shares ownership of the layer so that it can read the toasts, and detaches it again
    // at the end.
    const auto layer = std::make_shared<ToastLayer>();
    container->read(inAppNotificationControllerProvider)->attachLayer(layer);
    qstandin::EmitLogsRequest logged;
    auto* message = logged.add_messages();
    message->set_level(qcore::WARNING);
    // Only the part after the tag, from "transport" on, is expected in the toast. The tag links
    // the line to the server, and the leading time is dropped.
    message->set_message("2026/12/16 01:20:01 outbound \"beta\" is left out: transport grpc is not supported by the "
                         "engine");
    qcommon::Empty empty;
    ASSERT_TRUE(server->control()->EmitLogs(limitedContext().get(), logged, &empty).ok());
    // The log line reaches the service on its own path. Choosing beta before it has arrived would
    // leave no reason to show.
    ASSERT_TRUE(waitUntil([this] { return service->leftOutReason(QStringLiteral("beta")).has_value(); }));
    // The refusal carries a different text from the log line. The toast below shows which one is
    // used: the logged reason, not "not served".
    script("SelectOutbound", [](qstandin::Outcome& outcome) {
        outcome.mutable_response()->set_code(qcommon::FAILED);
        outcome.mutable_response()->set_message("not served");
    });

    // The failure is still raised to the caller, in addition to the toast.
    EXPECT_THROW(runTask(notifier().changeProxy(QStringLiteral("select"), QStringLiteral("beta"))), FailureError);

    ASSERT_EQ(layer->toasts().size(), 1u);
    EXPECT_EQ(layer->toasts().front().message,
              QStringLiteral("Cannot use \"beta\": transport grpc is not supported by the engine"));
    EXPECT_EQ(value().valueOrNull()->selected(), "alpha");
    container->read(inAppNotificationControllerProvider)->detachLayer(layer.get());
}

TEST_F(ProxiesOverviewTest, TheDelayTestAsksForTheSelectGroupAndItsResultsArriveInTheStream) {
    startCore({"alpha", "beta"});
    planDelays({{"alpha", 300}, {"beta", 40}});
    setRunning(true);
    watch();
    ASSERT_TRUE(shows({"alpha", "beta"}));

    runTask(notifier().urlTest());
    // The request names the whole group, in contrast to the test after a choice, which names one
    // server.
    EXPECT_EQ(received().last_url_test().tag(), "select");
    // The results come back through the stream and reorder the group: beta with 40 moves ahead of
    // alpha with 300.
    ASSERT_TRUE(shows({"beta", "alpha"}));
    EXPECT_EQ(value().valueOrNull()->item(0).urltestdelay(), 40);
}

TEST_F(ProxiesOverviewTest, TheDelayTestDoesNothingUnlessTheValueIsData) {
    watch();
    ASSERT_TRUE(value().isError());
    runTask(notifier().urlTest());
    // The attempt is logged before the value is looked at, so the debug line appears although no
    // call is made.
    EXPECT_EQ(callCount("UrlTest"), 0);
    EXPECT_EQ(logs->lines().filter(QStringLiteral("testing group")),
              QStringList{QStringLiteral("D ProxiesOverviewNotifier: testing group: [select]")});
}

// The core was never started with outbounds, so the value is data without a group and the request
// fails. This notifier logs it as an error, where the one for the active proxy logs a warning.
TEST_F(ProxiesOverviewTest, AFailedDelayTestIsLoggedAsAnErrorAndRaised) {
    setRunning(true);
    watch();
    ASSERT_TRUE(waitUntil([&] { return value().isData(); }));
    EXPECT_THROW(runTask(notifier().urlTest()), FailureError);
    EXPECT_EQ(logs->lines().filter(QStringLiteral("error testing group")),
              QStringList{QStringLiteral("E ProxiesOverviewNotifier: error testing group")});
}

TEST_F(ProxiesOverviewTest, AStreamFaultBecomesAnUnexpectedErrorAndTheConnectionRebuildsIt) {
    startCore({"alpha"});
    setRunning(true);
    watch();
    ASSERT_TRUE(shows({"alpha"}));
    // Ends the open stream with a fault while the connection still counts as running, so the error
    // cannot come from the service being stopped.
    breakStreams("OutboundsInfo", "broken");

    ASSERT_TRUE(waitUntil([&] { return value().isError(); }));
    const auto* failure = failureOf(value());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(std::holds_alternative<ProxyUnexpectedFailure>(*failure));
    // The error still carries the group it had.
    EXPECT_EQ(value().valueOrNull()->tags(), QStringList{"alpha"});
    // One fault gives one line of each kind; a second would mean the error was handled twice.
    EXPECT_EQ(logs->lines().filter(QStringLiteral("error watching proxies")).size(), 1);
    EXPECT_EQ(logs->lines().filter(QStringLiteral("error receiving proxies")).size(), 1);

    // Turning the connection off and on makes the notifier subscribe anew, which is how it leaves
    // the error state here.
    setRunning(false);
    setRunning(true);
    ASSERT_TRUE(shows({"alpha"}));
}

} // namespace
} // namespace zelno::test
