/*
 * Checks the control service through which tests steer a simulated core: scripted answers,
 * failures and delays, emitted logs, pushed statuses and the record of what was received. The
 * pattern is to set something up through the control stub, call the core through its own stub, and
 * compare the answer or the record. Tests that listen for logs open the stream first and wait
 * until the core has counted the call, since messages sent before the listener is registered would
 * not reach it. A gRPC client context serves a single call, so calls do not share one.
 */
#include "core_server_fixture.h"

#include <QDateTime>
#include <thread>

namespace zelno::test {
namespace {

using ControlTest = CoreServerFixture;
using namespace std::chrono_literals;

// Returns the status and asserts nothing, so the same helper serves outcomes that must be accepted
// and those that must be refused.
grpc::Status script(qstandin::Control::Stub& control, const qstandin::Outcome& outcome) {
    grpc::ClientContext context;
    qcommon::Empty empty;
    return control.Script(&context, outcome, &empty);
}

TEST_F(ControlTest, ScriptedAnswerReplacesTheSimulationForTheGivenCalls) {
    const auto config = write("config.json", kTwoProxies);
    qstandin::Outcome outcome;
    outcome.set_method("Start");
    // Good for one call: the first start gets the scripted answer, the second falls through to the
    // simulation and reports a started core.
    outcome.set_times(1);
    outcome.mutable_core_info()->set_messagetype(qcore::START_SERVICE);
    outcome.mutable_core_info()->set_message("permission denied");
    ASSERT_TRUE(script(*control, outcome).ok());

    const auto scripted = start(config);
    EXPECT_EQ(scripted.messagetype(), qcore::START_SERVICE);
    EXPECT_EQ(scripted.message(), "permission denied");
    EXPECT_EQ(start(config).corestate(), qcore::STARTED);
}

TEST_F(ControlTest, ScriptedStatusFailsEveryCallUntilReset) {
    // No number of times is set, so the failure is not used up by a call; the loop below makes two
    // to show it.
    qstandin::Outcome outcome;
    outcome.set_method("Stop");
    outcome.set_status_code(grpc::StatusCode::UNKNOWN);
    outcome.set_status_message("HTTP/2 error");
    ASSERT_TRUE(script(*control, outcome).ok());

    for (int i = 0; i < 2; ++i) {
        qcore::CoreInfoResponse response;
        const auto status = core->Stop(context().get(), qcommon::Empty(), &response);
        EXPECT_EQ(status.error_code(), grpc::StatusCode::UNKNOWN);
        EXPECT_EQ(status.error_message(), "HTTP/2 error");
    }
    grpc::ClientContext resetContext;
    qcommon::Empty empty;
    ASSERT_TRUE(control->Reset(&resetContext, qcommon::Empty(), &empty).ok());
    // The simulation answers again, and as no test step has started the core, it is already
    // stopped.
    EXPECT_EQ(stop().messagetype(), qcore::ALREADY_STOPPED);
    // Three stops were sent in all, but the reset also cleared the record, so just the last one is
    // counted.
    EXPECT_EQ(received().calls_size(), 1);
}

TEST_F(ControlTest, ScriptedDelayOutlastsTheCallerDeadline) {
    qstandin::Outcome outcome;
    outcome.set_method("SelectOutbound");
    outcome.set_times(1);
    // The delay is 30 seconds, the caller's deadline 100 ms and the bound below 20 seconds. The
    // bound lies between the other two, so it tells a call ended by its deadline from one that sat
    // out the delay, even on a slow machine.
    outcome.set_delay_ms(30000);
    ASSERT_TRUE(script(*control, outcome).ok());

    qcore::SelectOutboundRequest request;
    qcommon::Response response;
    const auto began = std::chrono::steady_clock::now();
    const auto status = core->SelectOutbound(context(100ms).get(), request, &response);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
    // Ended by the caller's deadline, long before the scripted answer.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 20s);
}

TEST_F(ControlTest, ScriptedFailureEndsAStreamWhenItOpens) {
    qstandin::Outcome outcome;
    outcome.set_method("CoreInfoListener");
    outcome.set_times(1);
    outcome.set_status_code(grpc::StatusCode::UNAVAILABLE);
    ASSERT_TRUE(script(*control, outcome).ok());

    OpenStream<qcore::CoreInfoResponse> status(
        [&](grpc::ClientContext* context) { return core->CoreInfoListener(context, qcommon::Empty()); });
    // For a stream the failure shows up as a first read that yields nothing; the status code
    // itself comes from finish.
    EXPECT_FALSE(status.next());
    EXPECT_EQ(status.finish().error_code(), grpc::StatusCode::UNAVAILABLE);
}

struct Refusal {
    std::string name;
    qstandin::Outcome outcome;
    // GoogleTest finds this by argument lookup and prints the name for a failing case, where it
    // would otherwise dump the bytes of the struct.
    friend void PrintTo(const Refusal& value, std::ostream* out) { *out << value.name; }
};

// fill may be left out, as for a method whose name alone is wrong; an empty function would throw
// if called, hence the check.
qstandin::Outcome outcomeOf(const std::string& method, const std::function<void(qstandin::Outcome&)>& fill = {}) {
    qstandin::Outcome outcome;
    outcome.set_method(method);
    if (fill) {
        fill(outcome);
    }
    return outcome;
}

class RefusalTest : public CoreServerFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, ScriptIsRefusedAsAnInvalidArgument) {
    // The refusal comes from the Script call itself, so a bad script fails where it is written and
    // not later at the scripted method.
    EXPECT_EQ(script(*control, GetParam().outcome).error_code(), grpc::StatusCode::INVALID_ARGUMENT);
}

// Start answers with core info, so a plain response does not fit it, and a stream takes no
// scripted answer at all. Calling mutable_core_info is enough to mark that answer as present, even
// with its fields untouched. The gRPC status codes end at 16, so 17 is the first number beyond
// them.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RefusalTest,
    ::testing::Values(
        Refusal{"UnknownMethod", outcomeOf("Launch")},
        Refusal{"WrongAnswerType",
                outcomeOf("Start", [](auto& outcome) { outcome.mutable_response()->set_code(qcommon::OK); })},
        Refusal{"AnswerForAStream", outcomeOf("CoreInfoListener", [](auto& outcome) { outcome.mutable_core_info(); })},
        Refusal{"NoStatusCode", outcomeOf("Stop", [](auto& outcome) { outcome.set_status_code(17); })}),
    [](const auto& info) { return info.param.name; });

TEST_F(ControlTest, ReceivedKeepsTheRequestsAsSent) {
    start(write("config.json", kTwoProxies), "Work");
    qcore::ChangeQuorvelSettingsRequest options;
    options.set_quorvelsettingsjson(R"({"mtu":1400})");
    qcore::CoreInfoResponse changed;
    ASSERT_TRUE(core->ChangeQuorvelSettings(context().get(), options, &changed).ok());

    const auto got = received();
    EXPECT_EQ(got.last_start().configpath(), path("config.json"));
    EXPECT_EQ(got.last_start().configname(), "Work");
    // These look at presence and not at value: the fixture's start sends the memory limit field
    // and leaves the delay field out, and the record must keep that difference.
    EXPECT_TRUE(got.last_start().has_disablememorylimit());
    EXPECT_FALSE(got.last_start().has_delaystart());
    EXPECT_EQ(got.last_options_json(), R"({"mtu":1400})");
    // Setup was never called in this test, so the record must not hold an empty one in its place.
    EXPECT_FALSE(got.has_setup());
}

struct MaskCase {
    std::string name;
    std::string sent;
    std::string recorded;
    friend void PrintTo(const MaskCase& value, std::ostream* out) { *out << value.name; }
};

class OptionMaskTest : public CoreServerFixture, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(OptionMaskTest, ReceivedOptionsNeverHoldTheSecrets) {
    qcore::ChangeQuorvelSettingsRequest options;
    options.set_quorvelsettingsjson(GetParam().sent);
    qcore::CoreInfoResponse answer;
    ASSERT_TRUE(core->ChangeQuorvelSettings(context().get(), options, &answer).ok());

    // Compared as text, so beyond the masked values the order of the keys and the spacing have to
    // stay as sent.
    EXPECT_EQ(received().last_options_json(), GetParam().recorded);
}

// A secret that is set becomes "***", even when it is a number such as 12345, while an empty one
// stays empty, so the record still tells whether it was set. A chain level that is a plain string
// has no key to mask, and text that is no object or no JSON at all is recorded unchanged.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionMaskTest,
    ::testing::Values(
        MaskCase{"AllThreeSet",
                 R"({"mtu":1400,"lan-sharing-password":"hunter2","extra-security":{"mode":"warp","warp":)"
                 R"({"license-key":"k-1"}},"unblocker":{"warp":{"license-key":"k-2","clean-ip":"auto"}}})",
                 R"({"mtu":1400,"lan-sharing-password":"***","extra-security":{"mode":"warp","warp":)"
                 R"({"license-key":"***"}},"unblocker":{"warp":{"license-key":"***","clean-ip":"auto"}}})"},
        MaskCase{"EmptySecretsStayEmpty", R"({"lan-sharing-password":"","unblocker":{"warp":{"license-key":""}}})",
                 R"({"lan-sharing-password":"","unblocker":{"warp":{"license-key":""}}})"},
        MaskCase{"SecretOfWrongKind", R"({"lan-sharing-password":12345})", R"({"lan-sharing-password":"***"})"},
        MaskCase{"ChainLevelOfWrongKind", R"({"extra-security":"warp"})", R"({"extra-security":"warp"})"},
        MaskCase{"NoObject", R"([1400])", R"([1400])"}, MaskCase{"NoJson", "{mtu", "{mtu"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ControlTest, EmittedLogsReachListenersAtOrAboveTheirLevel) {
    qcore::LogRequest request;
    request.set_level(qcore::WARNING);
    OpenStream<qcore::LogMessage> logs(
        [&](grpc::ClientContext* context) { return core->LogListener(context, request); });
    // The listener is registered once the call reached the core.
    ASSERT_TRUE(waitUntil([&] { return received().calls_size() == 1; }));

    qstandin::EmitLogsRequest logsToEmit;
    // With the listener at WARNING, trace and info must be dropped. They are emitted first, so if
    // either got through, the first read below would return it in place of the error.
    for (const auto& [level, text] : {std::pair{qcore::TRACE, "trace"}, std::pair{qcore::INFO, "info"},
                                      std::pair{qcore::ERROR, "first\nsecond\nthird"}}) {
        auto& message = *logsToEmit.add_messages();
        message.set_level(level);
        message.set_message(text);
    }
    grpc::ClientContext emitContext;
    qcommon::Empty empty;
    ASSERT_TRUE(control->EmitLogs(&emitContext, logsToEmit, &empty).ok());

    const auto message = logs.next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->level(), qcore::ERROR);
    // The line breaks do not split it: one emitted message arrives as one message.
    EXPECT_EQ(message->message(), "first\nsecond\nthird");
    // The test sent no time, so the core must have filled it in.
    EXPECT_GT(message->time().seconds(), 0);
    EXPECT_EQ(received().last_log_request().level(), qcore::WARNING);
}

// The core's own messages begin with its local time stamp, the two words the client's log page leaves out of a row.
TEST_F(ControlTest, TheCoresOwnMessagesBeginWithItsLocalTimeStamp) {
    OpenStream<qcore::LogMessage> logs(
        [&](grpc::ClientContext* context) { return core->LogListener(context, qcore::LogRequest()); });
    ASSERT_TRUE(waitUntil([&] { return received().calls_size() == 1; }));
    // The stamp has whole seconds: a message written at 12:00:00.9 reads 12:00:00, which is before
    // the moment taken here. One second of slack keeps that from failing.
    const auto before = QDateTime::currentDateTime().addSecs(-1);

    start(write("config.json", kTwoProxies));

    std::string text;
    // Other messages may come first, so the loop reads on until the wanted one or the end of the
    // stream.
    while (!text.ends_with("starting core")) {
        const auto message = logs.next();
        ASSERT_TRUE(message) << "the core said nothing of starting";
        text = message->message();
    }
    // The date takes 10 characters, a space 1 and the time 8, which makes the 19 parsed below;
    // after one more space the text starts at 20. Asserting the size first keeps substr from
    // throwing on a short message.
    ASSERT_GT(text.size(), 20u);
    EXPECT_EQ(text.substr(20), "starting core");
    const auto stamp = QDateTime::fromString(QString::fromStdString(text.substr(0, 19)), "yyyy/MM/dd HH:mm:ss");
    ASSERT_TRUE(stamp.isValid()) << text;
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, QDateTime::currentDateTime().addSecs(1));
}

TEST_F(ControlTest, LogRateMakesTheCoreWriteCoreLikeLinesUntilStopped) {
    OpenStream<qcore::LogMessage> logs(
        [&](grpc::ClientContext* context) { return core->LogListener(context, qcore::LogRequest()); });
    ASSERT_TRUE(waitUntil([&] { return received().calls_size() == 1; }));

    qstandin::LogRate rate;
    rate.set_per_second(200);
    qcommon::Empty empty;
    ASSERT_TRUE(control->SetLogRate(context().get(), rate, &empty).ok());
    std::vector<qcore::LogMessage> messages;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 8; ++i) {
        // value() throws if the stream has ended, so a core that closes it fails the test here.
        messages.push_back(logs.next().value());
    }
    const auto took = std::chrono::steady_clock::now() - begin;
    // A rate of zero turns the writing off again.
    rate.set_per_second(0);
    ASSERT_TRUE(control->SetLogRate(context().get(), rate, &empty).ok());

    // 8 messages at 200 per second take about 40 ms; the bound only catches a core that stopped writing.
    EXPECT_LT(took, std::chrono::seconds(20));
    std::vector<qcore::LogLevel> levels;
    for (const auto& message : messages) {
        levels.push_back(message.level());
        EXPECT_THAT(message.message(), ::testing::MatchesRegex(R"(\+0000 [0-9:.]+ [A-Z]+ \[[0-9]+\] .+)"));
        EXPECT_GT(message.time().seconds(), 0);
    }
    // Without a level in the request the core goes through the four in turn, so eight messages
    // make exactly two rounds. The order also shows that none was lost in between.
    EXPECT_EQ(levels, (std::vector<qcore::LogLevel>{qcore::DEBUG, qcore::INFO, qcore::WARNING, qcore::ERROR,
                                                    qcore::DEBUG, qcore::INFO, qcore::WARNING, qcore::ERROR}));
    EXPECT_THAT(messages[1].message(), ::testing::HasSubstr(" INFO [1] "));
}

TEST_F(ControlTest, LogRateWithALevelWritesOnlyThatLevelAndResetStopsIt) {
    OpenStream<qcore::LogMessage> logs(
        [&](grpc::ClientContext* context) { return core->LogListener(context, qcore::LogRequest()); });
    ASSERT_TRUE(waitUntil([&] { return received().calls_size() == 1; }));

    qstandin::LogRate rate;
    rate.set_per_second(500);
    // With a level set there is no turn-taking: five reads in a row must give warnings.
    rate.set_level(qcore::WARNING);
    qcommon::Empty empty;
    ASSERT_TRUE(control->SetLogRate(context().get(), rate, &empty).ok());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(logs.next().value().level(), qcore::WARNING);
    }
    ASSERT_TRUE(control->Reset(context().get(), qcommon::Empty(), &empty).ok());
    // Whatever was already on its way drains; then nothing more comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // An error, while the rate writes warnings, and with a text of its own, so it cannot be taken
    // for a generated line. It is queued behind whatever was still on its way, which makes it the
    // end of the count.
    qcore::LogMessage marker;
    marker.set_level(qcore::ERROR);
    marker.set_message("marker");
    qstandin::EmitLogsRequest markerRequest;
    *markerRequest.add_messages() = marker;
    ASSERT_TRUE(control->EmitLogs(context().get(), markerRequest, &empty).ok());
    int after = 0;
    // Also ends when the stream does, so a closed stream cannot keep the loop going.
    for (auto message = logs.next(); message && message->message() != "marker"; message = logs.next()) {
        ++after;
    }
    // Anything still queued was written before the reset: at 500 per second, fewer than 60 in 100 ms.
    EXPECT_LT(after, 60);
    // A second marker must be the very next message. If the core were still writing, a generated
    // line would come between the two.
    ASSERT_TRUE(control->EmitLogs(context().get(), markerRequest, &empty).ok());
    EXPECT_EQ(logs.next().value().message(), "marker");
}

TEST_F(ControlTest, PushedStatusAndEndedStreamsReachTheListener) {
    OpenStream<qcore::CoreInfoResponse> status(
        [&](grpc::ClientContext* context) { return core->CoreInfoListener(context, qcommon::Empty()); });
    // The listener gets a status as soon as it opens. Reading it here makes the next one the
    // pushed status.
    ASSERT_TRUE(status.next());

    qcore::CoreInfoResponse unknown;
    // The number must come through unchanged, so it is compared as an int and not by an enum name.
    unknown.set_corestate(static_cast<qcore::CoreStates>(9));
    qcommon::Empty empty;
    grpc::ClientContext pushContext;
    ASSERT_TRUE(control->PushStatus(&pushContext, unknown, &empty).ok());
    EXPECT_EQ(static_cast<int>(status.next()->corestate()), 9);

    qstandin::EndStreamsRequest end;
    end.set_method("CoreInfoListener");
    grpc::ClientContext endContext;
    ASSERT_TRUE(control->EndStreams(&endContext, end, &empty).ok());
    // A stream ended this way closes with an OK status, unlike one that a scripted status code
    // fails.
    EXPECT_TRUE(status.finish().ok());
}

} // namespace
} // namespace zelno::test
