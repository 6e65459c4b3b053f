/*
 * Runs the notifier for the outbound in use against a core driven by the fixture, and checks what
 * a listener sees and which calls reach that core. A test sets up the core and the running state,
 * then calls watch(), after which the newest value sits in latest. Values from a running core come
 * through a stream, so tests wait for them, while the failure without a connection is there as
 * soon as watch() returns.
 */
#include "core/model/failure_error.h"
#include "features/proxy/model/proxy_failure.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "running_core_fixture.h"

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

class ActiveProxyTest : public RunningCoreFixture {
protected:
    ActiveProxyNotifier& notifier() { return container->notifier(activeProxyNotifierProvider); }

    // The final true delivers the present value during the call. Without it latest would still be
    // loading when a test reads it straight after watch().
    void watch() {
        watching = container->listen(
            activeProxyNotifierProvider,
            [this](const AsyncValue<qcore::OutboundInfo>*, const AsyncValue<qcore::OutboundInfo>& next) {
                latest = next;
            },
            true);
    }

    bool showsData() {
        return waitUntil([&] { return latest.isData(); });
    }

    int urlTests() const { return callCount("UrlTest"); }

    AsyncValue<qcore::OutboundInfo> latest = AsyncValue<qcore::OutboundInfo>::loading();
    ProviderSubscription<AsyncValue<qcore::OutboundInfo>> watching;
};

TEST_F(ActiveProxyTest, WithoutAConnectionTheValueFailsAtOnceAndTheCoreIsNotAsked) {
    watch();
    ASSERT_TRUE(latest.isError());
    // The error is held as an exception pointer, so it has to be rethrown before its type and the
    // failure inside can be looked at.
    try {
        std::rethrow_exception(latest.error());
    } catch (const FailureError& error) {
        ASSERT_TRUE(error.failure<ProxyFailure>());
        EXPECT_EQ(*error.failure<ProxyFailure>(), ProxyFailure{ServiceNotRunning{}});
    }
    EXPECT_EQ(callCount("MainOutboundsInfo"), 0);
}

TEST_F(ActiveProxyTest, TheActiveProxyIsTheFirstItemOfTheFirstGroupWithItsDelay) {
    startCore({"alpha", "beta"});
    planDelays({{"alpha", 80}, {"beta", 40}});
    setRunning(true);
    watch();
    // The core first repeats the groups it remembers, none yet, then reports its own.
    ASSERT_TRUE(waitUntil([&] { return latest.isData() && !latest.valueOrNull()->tag().empty(); }));
    // Which of the two items leads is left to the core, so the tag is remembered rather than
    // assumed. The delay must later arrive on that same tag.
    const std::string first = latest.valueOrNull()->tag();

    runTask(notifier().urlTest());
    EXPECT_EQ(received().last_url_test().tag(), "");
    ASSERT_TRUE(waitUntil([&] { return latest.valueOrNull()->urltestdelay() > 0; }));
    EXPECT_EQ(latest.valueOrNull()->tag(), first);
}

// No startCore here: the connection counts as running but the core has no outbounds. The value is
// then data holding a default message, not an error. Protobuf messages have no equality operator,
// hence the comparison of serialized bytes.
TEST_F(ActiveProxyTest, AStoppedCoreGivesTheEmptyOutbound) {
    setRunning(true);
    watch();
    ASSERT_TRUE(showsData());
    EXPECT_EQ(latest.valueOrNull()->SerializeAsString(), qcore::OutboundInfo().SerializeAsString());
}

TEST_F(ActiveProxyTest, StoppingTheConnectionTurnsTheValueIntoServiceNotRunning) {
    startCore({"alpha"});
    setRunning(true);
    watch();
    ASSERT_TRUE(showsData());
    // No wait follows, so the switch to an error has to happen within this call.
    setRunning(false);
    EXPECT_TRUE(latest.isError());
}

TEST_F(ActiveProxyTest, DelayTestsRunAtMostOnceASecondAndExactlyOneSecondIsTooSoon) {
    startCore({"alpha"});
    setRunning(true);
    watch();
    ASSERT_TRUE(showsData());
    // From here time moves only by advance(), which makes the gaps exact. Calls at 0, 500 and 1000
    // ms count as one request, and the call at 1001 ms is the second. The refused calls do not
    // restart the second, or the one at 1001 ms would be refused as well.
    VirtualScheduler time;

    runTask(notifier().urlTest());
    EXPECT_EQ(urlTests(), 1);
    time.advance(500ms);
    runTask(notifier().urlTest());
    EXPECT_EQ(urlTests(), 1);
    time.advance(500ms);
    runTask(notifier().urlTest());
    EXPECT_EQ(urlTests(), 1);
    time.advance(1ms);
    runTask(notifier().urlTest());
    EXPECT_EQ(urlTests(), 2);
}

TEST_F(ActiveProxyTest, ADelayTestWithoutDataAsksNothing) {
    watch();
    runTask(notifier().urlTest());
    EXPECT_EQ(urlTests(), 0);
}

// Without startCore the value is data, so the guard for missing data lets the test through and the
// request itself fails. The caller gets the exception in addition to the log line.
TEST_F(ActiveProxyTest, AFailedDelayTestIsLoggedAsAWarningAndRaised) {
    setRunning(true);
    watch();
    ASSERT_TRUE(showsData());
    EXPECT_THROW(runTask(notifier().urlTest()), FailureError);
    EXPECT_EQ(logs->lines().filter(QStringLiteral("error testing group")),
              QStringList{QStringLiteral("W ActiveProxyNotifier: error testing group")});
}

} // namespace
} // namespace zelno::test
