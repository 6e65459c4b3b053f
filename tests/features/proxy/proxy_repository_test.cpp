/*
 * Runs the proxy repository against a core server under the test's control. One part listens to
 * the streams of groups and looks at the values they deliver while the core runs, while it is
 * stopped and after a stream breaks. The other part makes single calls from a table and compares
 * their results as text. In both, an error reaches the caller as a ProxyFailure inside a
 * std::expected, so the tests look at values and catch no exceptions.
 */
#include "core/model/error_text.h"
#include "features/proxy/data/proxy_repository.h"
#include "running_core_fixture.h"

namespace zelno::test {
namespace {

class ProxyRepositoryTest : public RunningCoreFixture {
protected:
    // The base set-up has to run first, since the repository is read from the fixture's container.
    void SetUp() override {
        RunningCoreFixture::SetUp();
        repository = container->read(proxyRepositoryProvider);
    }

    // Turns both outcomes into one string, so that a single column of the table can hold either:
    // "right" for success, otherwise the full text of the failure.
    static std::string failureText(const std::expected<void, ProxyFailure>& result) {
        return (result ? QStringLiteral("right") : textOf(result.error())).toStdString();
    }

    std::shared_ptr<ProxyRepository> repository;
};

TEST_F(ProxyRepositoryTest, TheGroupsOfAStartedCoreArriveAsRights) {
    startCore({"alpha", "beta"});
    std::vector<std::expected<ProxyGroup, ProxyFailure>> shown;
    std::vector<std::expected<QList<qcore::OutboundGroup>, ProxyFailure>> active;
    auto showing = repository->watchProxies().listen([&](const auto& value) { shown.push_back(value); });
    auto activating = repository->watchActiveProxies().listen([&](const auto& value) { active.push_back(value); });

    // The two streams deliver independently, so the wait asks for a value from each. An active
    // list that is still empty does not end the wait.
    ASSERT_TRUE(waitUntil([&] { return !shown.empty() && !active.empty() && !active.back()->isEmpty(); }));
    ASSERT_TRUE(shown.back());
    EXPECT_EQ(shown.back()->tags(), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(shown.back()->tag(), "select");
    EXPECT_EQ(active.back()->size(), 2);
}

TEST_F(ProxyRepositoryTest, AStoppedCoreHasNoGroup) {
    std::vector<std::expected<ProxyGroup, ProxyFailure>> shown;
    auto showing = repository->watchProxies().listen([&](const auto& value) { shown.push_back(value); });
    ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
    ASSERT_TRUE(shown.back());
    // A core that was not started is no failure: the value is a right whose group is absent.
    EXPECT_FALSE(shown.back()->hasGroup());
}

TEST_F(ProxyRepositoryTest, AStreamErrorIsLoggedAndBecomesAnUnexpectedFailure) {
    std::vector<std::expected<ProxyGroup, ProxyFailure>> shown;
    auto showing = repository->watchProxies().listen([&](const auto& value) { shown.push_back(value); });
    // A first value must have arrived before the stream is broken, so that the failure is seen on
    // a subscription that already works.
    ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
    breakStreams("OutboundsInfo", "broken pipe");

    ASSERT_TRUE(waitUntil([&] { return !shown.back(); }));
    // get_if gives null when the failure is of another kind, and the assertion then stops the test
    // before the pointer is used.
    const auto* failure = std::get_if<ProxyUnexpectedFailure>(&shown.back().error());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(errorText(failure->error).contains(QStringLiteral("broken pipe")));
    const auto lines = logs->lines().filter(QStringLiteral("error watching proxies"));
    ASSERT_EQ(lines.size(), 1);
    // The full line is compared, so the error's own text, "broken pipe", is not part of it and
    // travels only in the failure.
    EXPECT_EQ(lines[0], QStringLiteral("E ProxyRepository: error watching proxies"));
}

struct CallCase {
    const char* name;
    // Scripts the core server before the call.
    std::optional<qstandin::Outcome> outcome;
    // Takes the repository as a parameter because the table is built before a fixture, and so a
    // repository, exists.
    std::function<TaskEither<void, ProxyFailure>(ProxyRepository&)> call;
    QString result;
};

void PrintTo(const CallCase& row, std::ostream* out) {
    *out << row.name;
}

class ProxyCallTest : public ProxyRepositoryTest, public testing::WithParamInterface<CallCase> {};

// The core is started first and scripted second, so a scripted outcome is in place just before the
// call under test.
TEST_P(ProxyCallTest, MapsTheAnswerToAFailureOrARight) {
    startCore({"alpha", "beta"});
    if (GetParam().outcome) {
        qcommon::Empty empty;
        ASSERT_TRUE(server->control()->Script(limitedContext().get(), *GetParam().outcome, &empty).ok());
    }
    // Both sides are compared as std::string, which GoogleTest prints as readable text when they
    // differ.
    EXPECT_EQ(failureText(runTask(GetParam().call(*repository))), GetParam().result.toStdString());
}

// The core is started with "alpha" and "beta" only, so "gamma" and "nothing" are refused by the
// server, and its message appears in the failure after FAILED. The late answer takes another path:
// there the error is a gRPC status.
INSTANTIATE_TEST_SUITE_P(
    Calls, ProxyCallTest,
    testing::Values(
        CallCase{"SelectAccepted",
                 {},
                 [](ProxyRepository& r) { return r.selectProxy(QStringLiteral("select"), QStringLiteral("beta")); },
                 QStringLiteral("right")},
        CallCase{"SelectRefused",
                 {},
                 [](ProxyRepository& r) { return r.selectProxy(QStringLiteral("select"), QStringLiteral("gamma")); },
                 QStringLiteral(
                     "ProxyFailure.unexpected(error: FAILED no outbound \"gamma\" in group \"select\", stackTrace: "
                     "null)")},
        CallCase{"SelectWithoutAnswerInTime",
                 [] {
                     // Holds back the answer to one SelectOutbound call for 1500 ms. The expected
                     // DEADLINE_EXCEEDED shows that the repository gives up before that, although
                     // "beta" is a valid choice.
                     qstandin::Outcome outcome;
                     outcome.set_method("SelectOutbound");
                     outcome.set_times(1);
                     outcome.set_delay_ms(1500);
                     return outcome;
                 }(),
                 [](ProxyRepository& r) { return r.selectProxy(QStringLiteral("select"), QStringLiteral("beta")); },
                 QStringLiteral("ProxyFailure.unexpected(error: gRPC Error (code: 4, codeName: DEADLINE_EXCEEDED, "
                                "message: Deadline Exceeded), stackTrace: null)")},
        CallCase{"TestAccepted",
                 {},
                 [](ProxyRepository& r) { return r.urlTest(QStringLiteral("select")); },
                 QStringLiteral("right")},
        CallCase{"TestRefused",
                 {},
                 [](ProxyRepository& r) { return r.urlTest(QStringLiteral("nothing")); },
                 QStringLiteral("ProxyFailure.unexpected(error: FAILED no outbound group or outbound \"nothing\", "
                                "stackTrace: null)")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelno::test
