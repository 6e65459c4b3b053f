/*
 * Drives QuorvelCoreService against a scripted core server and checks what each call returns,
 * publishes, logs and sends. A test usually calls setUpService, scripts the outcome of a gRPC
 * method by name, runs the service's task to its end and then reads the result, the current
 * status, the recorded log lines and the last request the server received. Tables hold the
 * outcomes of one operation, while single tests cover streams, log handling, deadlines and calls
 * made before the set-up. Server, service, log printer and signal counts belong to the fixture, so
 * the order of scripting and calling matters.
 */
#include "core/model/error_text.h"
#include "core/model/grpc_error.h"
#include "core_service_fixture.h"
#include "default_option_record.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace zelno::test {
namespace {

using Fill = std::function<void(qstandin::Outcome&)>;

// Makes a script step that answers with a core info of this type and message. Both are captured by
// value, because the tables keep the step and run it long after the arguments are gone.
Fill answer(qcore::MessageType type, const std::string& message = {}) {
    return [type, message](qstandin::Outcome& outcome) {
        outcome.mutable_core_info()->set_messagetype(type);
        outcome.mutable_core_info()->set_message(message);
    };
}

// Makes a script step that ends the call with a gRPC status instead of an answer. The code is the
// plain status number: the expected texts below show 2 as UNKNOWN, 13 as INTERNAL and 14 as
// UNAVAILABLE.
Fill failWith(int code, const std::string& message = {}) {
    return [code, message](qstandin::Outcome& outcome) {
        outcome.set_status_code(code);
        outcome.set_status_message(message);
    };
}

// The result becomes part of the test's name, so GoogleTest needs it to be unique within its table
// and made of letters, digits and underscores.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Every case table names its rows; that name is all a failure needs to print.
template <typename Case>
requires requires(const Case& row) {
    row.name;
}
// The constraint limits this overload to types with a name member; others keep GoogleTest's own
// printing.
void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

// The messages logged at `level` that begin with `prefix`, in order.
QStringList linesOf(const RecordingPrinter& printer, LoggerLevel level, const QString& prefix) {
    QStringList lines;
    for (const auto& record : printer.find(level, prefix))
        lines.append(record.message);
    return lines;
}

// A right when no failure is expected, else a left whose text form is exactly the expected one.
template <typename T, typename E>
void expectOutcome(const std::expected<T, E>& result, const std::optional<QString>& failure) {
    // A failed ASSERT returns from this helper only, so the calling test carries on with its next
    // check. The presence check also guards the dereference of the expected text below.
    ASSERT_EQ(result.has_value(), !failure.has_value()) << describe(result).toStdString();
    if (!result) {
        EXPECT_EQ(describe(result.error()), *failure);
    }
}

// Starts the server and makes the service, but leaves setUpService to each test, since some of
// them examine a service that has no client yet.
class CoreServiceTest : public CoreServiceFixture {
protected:
    void SetUp() override {
        CoreServiceFixture::SetUp();
        startCoreServer();
        makeService();
    }
};

// Pins what the set-up leaves behind: two listeners in this order, one bump of the signal and one
// line in the log.
TEST_F(CoreServiceTest, SetUpStartsTheForegroundLogAndStatusListenersAndBumpsTheSignal) {
    setUpService();

    EXPECT_EQ(service->listenerNames(), (QList<QString>{"fgLogListener", "bgStatusListener"}));
    EXPECT_EQ(bumps, (std::vector<int>{1}));
    EXPECT_EQ(printer->find(LoggerLevel::Info, QStringLiteral("Quorvel-core setup done")).size(), 1u);
    // The server has recorded no setup message at this point.
    EXPECT_FALSE(received().has_setup());
    // The listener's call reaches the server some time after the set-up returns, so the request
    // may be read only once the count shows it.
    ASSERT_TRUE(waitUntil([this] { return callCount("LogListener") == 1; }));
    EXPECT_EQ(received().last_log_request().level(), qcore::WARNING);

    // The argument "bg" ends bgStatusListener and leaves fgLogListener running, so part of a name
    // is enough to choose a listener.
    service->stopListenSingle(QStringLiteral("bg"));
    EXPECT_EQ(service->listenerNames(), (QList<QString>{"fgLogListener"}));
}

// One outcome of the start call: what the core answers, what the caller gets and which status is
// left.
struct StartCase {
    std::string name;
    Fill outcome;
    std::optional<QString> failure; // text form of the left, none for a right
    CoreStatus status;
};

class StartTest : public CoreServiceTest, public ::testing::WithParamInterface<StartCase> {};

// The third argument of start must arrive as disablememorylimit, and the result and the published
// status have to agree on the outcome.
TEST_P(StartTest, OutcomeOfTheStartCall) {
    setUpService();
    script("Start", GetParam().outcome);

    const auto result = runTask(service->start(QStringLiteral("/configs/7.json"), QStringLiteral("home"), true));

    expectOutcome(result, GetParam().failure);
    EXPECT_EQ(service->currentStatus(), GetParam().status) << textOf(service->currentStatus()).toStdString();
    // The signal is bumped once the call returned, whatever it returned.
    EXPECT_EQ(bumps, (std::vector<int>{1, 2}));
    // Presence and value are checked apart, since an unset field would read as false. Start leaves
    // delaystart unset, whereas restart sends it.
    const auto request = received().last_start();
    EXPECT_EQ(request.configpath(), "/configs/7.json");
    EXPECT_EQ(request.configname(), "home");
    EXPECT_TRUE(request.has_disablememorylimit());
    EXPECT_TRUE(request.disablememorylimit());
    EXPECT_FALSE(request.has_delaystart());
}

// The text joins a fixed beginning, the name of the message type and the core's own message. The
// failure and the published status must both carry it, so the table shares one constant.
const QString kDeniedText = QStringLiteral("failed to start core START_SERVICE permission denied");
const QString kRefusedText = QStringLiteral("failed to start core ERROR_READING_CONFIG no file");

// ALREADY_STARTED counts as success, and a successful start still leaves the status at starting. A
// refusal by the core publishes a stop: START_SERVICE with "permission denied" becomes the missing
// VPN permission, and ERROR_READING_CONFIG becomes startFailed. A failed call publishes no stop;
// code 14 has its own text, and code 2 gives the same text with or without HTTP/2 in its message.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, StartTest,
    ::testing::Values(
        StartCase{"Empty", answer(qcore::EMPTY), std::nullopt, CoreStatus::starting()},
        StartCase{"AlreadyStarted", answer(qcore::ALREADY_STARTED, "running"), std::nullopt, CoreStatus::starting()},
        StartCase{"Denied", answer(qcore::START_SERVICE, "permission denied"),
                  "ConnectionFailure.missingVpnPermission(message: " + kDeniedText + ")",
                  CoreStatus::stopped(CoreAlert::requestVPNPermission, kDeniedText)},
        StartCase{"Refused", answer(qcore::ERROR_READING_CONFIG, "no file"),
                  "ConnectionFailure.unexpected(error: startFailed - " + kRefusedText + ", stackTrace: null)",
                  CoreStatus::stopped(CoreAlert::startFailed, kRefusedText)},
        StartCase{"Unavailable", failWith(14, "connection refused"),
                  "ConnectionFailure.unexpected(error: background core is not started yet!, stackTrace: null)",
                  CoreStatus::starting()},
        StartCase{"UnknownError", failWith(2, "HTTP/2 error"),
                  "ConnectionFailure.unexpected(error: failed to start background core, stackTrace: null)",
                  CoreStatus::starting()},
        StartCase{"UnknownErrorWithoutTransportText", failWith(2, "boom"),
                  "ConnectionFailure.unexpected(error: failed to start background core, stackTrace: null)",
                  CoreStatus::starting()}),
    caseName<StartCase>);

// The caller gets a general text for a failed call, so the log line is where the code and the
// message of the gRPC error are kept.
TEST_F(CoreServiceTest, StartCallErrorIsLogged) {
    setUpService();
    script("Start", failWith(14, "connection refused"));
    runTask(service->start(QStringLiteral("/p"), QStringLiteral("n"), false));
    const auto lines = printer->find(LoggerLevel::Error, QStringLiteral("failed to start bg core: "));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message,
              "failed to start bg core: gRPC Error (code: 14, codeName: UNAVAILABLE, message: connection refused)");
}

// One outcome of the stop call, with the error lines it may leave in the log; an empty list means
// that none may appear.
struct StopCase {
    std::string name;
    Fill outcome;
    std::optional<QString> failure;
    QStringList logged; // error lines
};

class StopTest : public CoreServiceTest, public ::testing::WithParamInterface<StopCase> {};

// The caller may get an error, yet the status ends as stopped in each row.
TEST_P(StopTest, EveryOutcomePublishesStopped) {
    setUpService();
    script("Stop", GetParam().outcome);

    const auto result = runTask(service->stop());

    expectOutcome(result, GetParam().failure);
    // stopped() has no message at all, so the status a service has after its set-up, a stop with
    // an empty message, would not pass here.
    EXPECT_EQ(service->currentStatus(), CoreStatus::stopped());
    EXPECT_EQ(linesOf(*printer, LoggerLevel::Error, QStringLiteral("failed to stop")), GetParam().logged);
    EXPECT_EQ(linesOf(*printer, LoggerLevel::Debug, QStringLiteral("stopping")), QStringList{"stopping"});
}

// In these rows only code 2 with a message that does not mention HTTP/2 is a failure, and only
// then is an error logged. Codes 13 and 14 and the transport texts count as stopped. The failure
// is the message itself, "boom", or the whole error text when there is no message.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, StopTest,
    ::testing::Values(StopCase{"Answer", answer(qcore::ALREADY_STOPPED), std::nullopt, {}},
                      StopCase{"Unavailable", failWith(14), std::nullopt, {}},
                      StopCase{"TransportError", failWith(2, "HTTP/2 error: stream reset"), std::nullopt, {}},
                      StopCase{"TransportTextWithoutError", failWith(2, "HTTP/2 stream reset"), std::nullopt, {}},
                      StopCase{"OtherCode", failWith(13, "internal"), std::nullopt, {}},
                      StopCase{"UnknownWithMessage",
                               failWith(2, "boom"),
                               QStringLiteral("boom"),
                               {"failed to stop bg core: gRPC Error (code: 2, codeName: UNKNOWN, message: boom)"}},
                      StopCase{"UnknownWithoutMessage",
                               failWith(2),
                               QStringLiteral("failed to stop core: gRPC Error (code: 2, codeName: UNKNOWN)"),
                               {"failed to stop bg core: gRPC Error (code: 2, codeName: UNKNOWN)"}}),
    caseName<StopCase>);

// One outcome of the restart call, with the error lines expected in the log.
struct RestartCase {
    std::string name;
    Fill outcome;
    std::optional<QString> failure;
    QStringList logged; // error lines
};

class RestartTest : public CoreServiceTest, public ::testing::WithParamInterface<RestartCase> {};

// A restart is checked for what it leaves alone as well as for its result: it publishes nothing,
// even when it fails.
TEST_P(RestartTest, OutcomeOfTheRestartCall) {
    setUpService();
    script("Restart", GetParam().outcome);

    const auto result = runTask(service->restart(QStringLiteral("/configs/7.json"), QStringLiteral("home"), false));

    expectOutcome(result, GetParam().failure);
    // Neither the status nor the signal moves.
    EXPECT_EQ(service->currentStatus(), CoreStatus::stopped(std::nullopt, QString()));
    // The single bump comes from setUpService, where a start would have added a second.
    EXPECT_EQ(bumps, (std::vector<int>{1}));
    EXPECT_EQ(linesOf(*printer, LoggerLevel::Error, QStringLiteral("failed to restart")), GetParam().logged);
    EXPECT_EQ(linesOf(*printer, LoggerLevel::Debug, QStringLiteral("restarting")), QStringList{"restarting"});
    const auto request = received().last_restart();
    EXPECT_EQ(request.configpath(), "/configs/7.json");
    EXPECT_EQ(request.configname(), "home");
    // The call passes false, so the presence of the field shows that the value is written out and
    // not left to the default.
    EXPECT_TRUE(request.has_disablememorylimit());
    EXPECT_TRUE(request.has_delaystart());
    EXPECT_TRUE(request.delaystart());
}

// A refusal by the core is returned as type name and message and logs no error line. Each failed
// call is logged, even where the result is a success, as for the transport texts and code 14. Code
// 2 returns its message, and without one the text "null", where stop returns the whole error.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RestartTest,
    ::testing::Values(
        RestartCase{"Empty", answer(qcore::EMPTY), std::nullopt, {}},
        RestartCase{"Refused",
                    answer(qcore::ERROR_PARSING_CONFIG, "bad json"),
                    QStringLiteral("ERROR_PARSING_CONFIG bad json"),
                    {}},
        RestartCase{"TransportError",
                    failWith(2, "HTTP/2 error: stream reset"),
                    std::nullopt,
                    {"failed to restart bg core: gRPC Error (code: 2, codeName: UNKNOWN, message: HTTP/2 error: stream "
                     "reset)"}},
        // Stop and restart tell a transport failure the same way.
        RestartCase{"TransportTextWithoutError",
                    failWith(2, "HTTP/2 stream reset"),
                    std::nullopt,
                    {"failed to restart bg core: gRPC Error (code: 2, codeName: UNKNOWN, message: HTTP/2 stream "
                     "reset)"}},
        RestartCase{"UnknownWithMessage",
                    failWith(2, "boom"),
                    QStringLiteral("boom"),
                    {"failed to restart bg core: gRPC Error (code: 2, codeName: UNKNOWN, message: boom)"}},
        RestartCase{"UnknownWithoutMessage",
                    failWith(2),
                    QStringLiteral("null"),
                    {"failed to restart bg core: gRPC Error (code: 2, codeName: UNKNOWN)"}},
        RestartCase{"Unavailable",
                    failWith(14),
                    std::nullopt,
                    {"failed to restart bg core: gRPC Error (code: 14, codeName: UNAVAILABLE)"}}),
    caseName<RestartCase>);

// One outcome of sending the options, with the number of calls it should take.
struct ChangeOptionsCase {
    std::string name;
    Fill outcome;
    // Copied into the scripted outcome's times field.
    int times;
    std::optional<QString> failure;
    // How many calls have to reach the server.
    int sent;
    QStringList notServing; // debug lines of a core that does not serve yet
};

class ChangeOptionsTest : public CoreServiceTest, public ::testing::WithParamInterface<ChangeOptionsCase> {};

// The options go out once for each of the two clients, and only a first call that succeeds is
// followed by the second.
TEST_P(ChangeOptionsTest, SendsTheCompactRecordOnBothClients) {
    setUpService();
    // The row's own step runs first and times is set after it, so a row's step cannot override the
    // count.
    script("ChangeQuorvelSettings", [&](qstandin::Outcome& outcome) {
        GetParam().outcome(outcome);
        outcome.set_times(GetParam().times);
    });
    const SingboxConfigOption option = defaultOptionRecord();

    const auto result = runTask(service->changeOptions(option));

    expectOutcome(result, GetParam().failure);
    // Two calls for the accepted options, but one when the core refuses or is unavailable, because
    // either ends the operation.
    EXPECT_EQ(callCount("ChangeQuorvelSettings"), GetParam().sent);
    // Compared as text, so spacing and the order of the keys count along with the values.
    EXPECT_EQ(received().last_options_json(), option.toJson().dump());
    EXPECT_EQ(linesOf(*printer, LoggerLevel::Debug, QStringLiteral("changing options")),
              QStringList{"changing options"});
    EXPECT_EQ(linesOf(*printer, LoggerLevel::Debug, QStringLiteral("background core")), GetParam().notServing);
}

// A core that is not serving yet is no failure for the caller; it leaves a debug line instead. A
// refusal is returned as type name and message.
INSTANTIATE_TEST_SUITE_P(Outcomes, ChangeOptionsTest,
                         ::testing::Values(ChangeOptionsCase{"Accepted", answer(qcore::EMPTY), 2, std::nullopt, 2, {}},
                                           ChangeOptionsCase{"Refused",
                                                             answer(qcore::ERROR_BUILDING_CONFIG, "bad mtu"),
                                                             1,
                                                             QStringLiteral("ERROR_BUILDING_CONFIG bad mtu"),
                                                             1,
                                                             {}},
                                           ChangeOptionsCase{"Unavailable",
                                                             failWith(14),
                                                             1,
                                                             std::nullopt,
                                                             1,
                                                             {"background core is not started yet! gRPC Error (code: "
                                                              "14, codeName: UNAVAILABLE)"}}),
                         caseName<ChangeOptionsCase>);

// Code 13 is passed on as the whole error text, whereas stop treats the same code as success.
TEST_F(CoreServiceTest, ChangeOptionsFailsWithOtherCallErrors) {
    setUpService();
    script("ChangeQuorvelSettings", failWith(13, "internal"));
    expectOutcome(runTask(service->changeOptions(defaultOptionRecord())),
                  QStringLiteral("gRPC Error (code: 13, codeName: INTERNAL, message: internal)"));
}

// One service call against a server that has gone, with its result turned into text so that calls
// with different result types fit one table.
struct GoneCoreCase {
    std::string name;
    std::function<QString(QuorvelCoreService&)> run; // the result's text form
    // Only the beginning is compared, because the rest of a transport error's message is worded by
    // gRPC.
    QString result;                                  // what it begins with
};

class GoneCoreTest : public CoreServiceTest, public ::testing::WithParamInterface<GoneCoreCase> {};

// The core went away after the set-up: every call fails beneath the protocol, and each yields its either-result.
TEST_P(GoneCoreTest, ACallTheCoreCannotAnswerYieldsAResultInsteadOfThrowing) {
    // The order matters: the client must exist before the server goes, or the calls would end with
    // the error for a missing client and never try the connection.
    setUpService();
    server.reset();

    QString result;
    // The result is assigned inside the macro; if the call throws, it stays empty and the check
    // below fails too.
    EXPECT_NO_THROW(result = GetParam().run(*service));
    EXPECT_TRUE(result.startsWith(GetParam().result)) << result.toStdString();
}

// Wraps a call that returns a task: the returned function runs the task to its end and gives the
// text form of its result, whatever that result's type.
template <typename Call> std::function<QString(QuorvelCoreService&)> described(Call call) {
    return [call](QuorvelCoreService& service) { return describe(runTask(call(service))); };
}

// Left without its closing brackets on purpose, as it is used as a prefix.
const QString kUnavailableLeft = QStringLiteral("Left(gRPC Error (code: 14, codeName: UNAVAILABLE");

// Stop, restart and sending the options report success when the core is unavailable. Start gives
// its own text, and the other calls pass the gRPC error through.
INSTANTIATE_TEST_SUITE_P(
    Calls, GoneCoreTest,
    ::testing::Values(
        GoneCoreCase{"Start", described([](QuorvelCoreService& core) {
                         return core.start(QStringLiteral("/p"), QStringLiteral("n"), false);
                     }),
                     QStringLiteral("Left(ConnectionFailure.unexpected(error: background core is not started yet!")},
        GoneCoreCase{"Stop", described([](QuorvelCoreService& core) { return core.stop(); }), "Right(null)"},
        GoneCoreCase{"Restart", described([](QuorvelCoreService& core) {
                         return core.restart(QStringLiteral("/p"), QStringLiteral("n"), false);
                     }),
                     "Right(null)"},
        GoneCoreCase{"ChangeOptions",
                     described([](QuorvelCoreService& core) { return core.changeOptions(defaultOptionRecord()); }),
                     "Right(null)"},
        GoneCoreCase{"GenerateFullConfig", described([](QuorvelCoreService& core) {
                         return core.generateFullConfigByPath(QStringLiteral("/p"));
                     }),
                     kUnavailableLeft},
        GoneCoreCase{"SelectOutbound", described([](QuorvelCoreService& core) {
                         return core.selectOutbound(QStringLiteral("g"), QStringLiteral("o"));
                     }),
                     kUnavailableLeft},
        GoneCoreCase{"UrlTest", described([](QuorvelCoreService& core) { return core.urlTest(QStringLiteral("g")); }),
                     kUnavailableLeft},
        GoneCoreCase{"LanAddress", described([](QuorvelCoreService& core) { return core.getLANIP(); }),
                     kUnavailableLeft}),
    caseName<GoneCoreCase>);

// Lets calls with different result types share one function type. The task is taken by value, so
// it lives in this coroutine's frame while it is awaited.
template <typename T> QCoro::Task<void> ignoringResult(QCoro::Task<T> task) {
    co_await std::move(task);
}

// One call that is still waiting for the core when the container goes.
struct OutlivedCallCase {
    std::string name;
    // False for the call to init, which performs the set-up itself.
    bool setUpFirst;
    std::string slowMethod; // answers late, while the container is gone
    Fill answer;
    std::function<QCoro::Task<void>(QuorvelCoreService&)> call;
};

// Delays the answer by 300 ms, which leaves time to drop the service while the call waits. The
// check for an empty function is needed because calling one throws std::bad_function_call.
Fill late(Fill answer = {}) {
    return [answer](qstandin::Outcome& outcome) {
        outcome.set_delay_ms(300);
        if (answer)
            answer(outcome);
    };
}

class OutlivedCallTest : public CoreServiceTest, public ::testing::WithParamInterface<OutlivedCallCase> {};

// The container (with the provider that made the service and its ref) goes while a call waits for the core: the
// call keeps the service until it ends and leaves the dead provider's ref alone.
TEST_P(OutlivedCallTest, ACallThatOutlivesTheProviderLeavesItsRefAlone) {
    if (GetParam().setUpFirst)
        setUpService();
    script(GetParam().slowMethod, GetParam().answer);
    // Shared with the coroutine, which could still write to it after this test has returned early.
    auto ended = std::make_shared<bool>(false);
    // The lambda captures nothing and takes the call and the flag as parameters. Parameters are
    // copied into the coroutine's frame, while captures would die with the temporary lambda at the
    // end of this statement.
    [](QCoro::Task<void> call, std::shared_ptr<bool> done) -> QCoro::Task<void> {
        co_await std::move(call);
        *done = true;
    }(GetParam().call(*service), ended);
    // Taken before the drop and without owning anything, so it can show when the last owner lets
    // go.
    const std::weak_ptr<QuorvelCoreService> weak = service;

    dropService();

    // The fixture has released its reference by now, so only the waiting call can still hold the
    // service.
    EXPECT_FALSE(weak.expired());
    // Waiting for the end first separates a call that hangs from a service that is not released.
    ASSERT_TRUE(waitUntil([&] { return *ended; }));
    // Waits here as well, since the flag is set while the call may still be giving up its
    // references.
    EXPECT_TRUE(waitUntil([&] { return weak.expired(); }));
}

// Each row makes a different step slow: the set-up's first request, the start itself, and a parse
// whose failure leads to another set-up.
INSTANTIATE_TEST_SUITE_P(
    Calls, OutlivedCallTest,
    ::testing::Values(
        OutlivedCallCase{"Init", false, "SayHello", late(), [](QuorvelCoreService& core) { return core.init(); }},
        OutlivedCallCase{"Start", true, "Start", late(),
                         [](QuorvelCoreService& core) {
                             return ignoringResult(core.start(QStringLiteral("/p"), QStringLiteral("n"), false));
                         }},
        // The parse fails beneath the protocol, so the call sets the core up again after the container went.
        OutlivedCallCase{"Validate", true, "Parse", late(failWith(14, "gone")),
                         [](QuorvelCoreService& core) {
                             return ignoringResult(
                                 core.validateConfigByPath(QStringLiteral("/p"), QStringLiteral("/t")));
                         }}),
    caseName<OutlivedCallCase>);

// One operation and the line it must log at the given level.
struct AnnouncementCase {
    std::string name;
    std::function<void(QuorvelCoreService&)> run;
    LoggerLevel level;
    QString line;
};

class AnnouncementTest : public CoreServiceTest, public ::testing::WithParamInterface<AnnouncementCase> {};

// The row's line is both the prefix searched for and the exact list expected, so a second line or
// a longer one with the same beginning fails the test.
TEST_P(AnnouncementTest, OperationLogsItsLine) {
    setUpService();
    GetParam().run(*service);
    EXPECT_EQ(linesOf(*printer, GetParam().level, GetParam().line), QStringList{GetParam().line});
}

// Listens once and lets go at once.
template <typename Open> std::function<void(QuorvelCoreService&)> listenOnce(Open open) {
    // The subscription is a local of the inner lambda and ends when that returns. The opening
    // function is copied, because the table keeps the result after this call is over.
    return [open](QuorvelCoreService& service) { auto subscription = open(service).listen([](const auto&) {}); };
}

// Watching the active groups is announced at info level and the other operations at debug level.
// Results are ignored, so it does not matter that the path given to start names no real profile.
INSTANTIATE_TEST_SUITE_P(
    Operations, AnnouncementTest,
    ::testing::Values(
        AnnouncementCase{"Start",
                         [](QuorvelCoreService& service) {
                             runTask(service.start(QStringLiteral("/missing.json"), QStringLiteral("n"), false));
                         },
                         LoggerLevel::Debug, "starting"},
        AnnouncementCase{"SelectOutbound",
                         [](QuorvelCoreService& service) {
                             runTask(service.selectOutbound(QStringLiteral("select"), QStringLiteral("alpha")));
                         },
                         LoggerLevel::Debug, "selecting outbound"},
        AnnouncementCase{"UrlTest",
                         [](QuorvelCoreService& service) { runTask(service.urlTest(QStringLiteral("select"))); },
                         LoggerLevel::Debug, "url test"},
        AnnouncementCase{"ClearLogs", [](QuorvelCoreService& service) { runTask(service.clearLogs()); },
                         LoggerLevel::Debug, "clearing logs"},
        AnnouncementCase{"WatchActiveGroups",
                         listenOnce([](QuorvelCoreService& service) { return service.watchActiveGroups(); }),
                         LoggerLevel::Info, "watching active groups"},
        AnnouncementCase{"WatchGroup", listenOnce([](QuorvelCoreService& service) { return service.watchGroup(); }),
                         LoggerLevel::Debug, "watching group"},
        AnnouncementCase{"WatchStats", listenOnce([](QuorvelCoreService& service) { return service.watchStats(); }),
                         LoggerLevel::Debug, "watching stats"}),
    caseName<AnnouncementCase>);

// The deadline belongs to the service call; the test only makes sure that nothing else can end it.
TEST_F(CoreServiceTest, SelectOutboundFailsOnItsOneSecondDeadline) {
    setUpService();
    // An answer far beyond the deadline, so that however busy the machine, the call can only end at its deadline.
    script("SelectOutbound", [](qstandin::Outcome& outcome) {
        // With 30 seconds the answer comes well after the upper bound checked below.
        outcome.set_delay_ms(30000);
        outcome.mutable_response()->set_code(qcommon::OK);
    });
    QElapsedTimer elapsed;
    elapsed.start();

    expectOutcome(runTask(service->selectOutbound(QStringLiteral("select"), QStringLiteral("alpha"))),
                  QStringLiteral("gRPC Error (code: 4, codeName: DEADLINE_EXCEEDED, message: Deadline Exceeded)"));
    // The lower bound allows 100 ms of timer tolerance under the one second, and the upper one
    // shows that the call did not wait for the delayed answer.
    EXPECT_GE(elapsed.elapsed(), 900);
    EXPECT_LT(elapsed.elapsed(), 20000);
    const auto lines = printer->find(LoggerLevel::Error, QStringLiteral("error selecting outbound: "));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].message.contains(QStringLiteral("codeName: DEADLINE_EXCEEDED")));
    // The server has recorded the request although the client gave up on it, so both tags can
    // still be checked.
    EXPECT_EQ(received().last_select_outbound().grouptag(), "select");
    EXPECT_EQ(received().last_select_outbound().outboundtag(), "alpha");
}

// One response code and the failure it should give for both calls that address outbounds by tag.
struct TagCallCase {
    std::string name;
    qcommon::ResponseCode code;
    std::optional<QString> failure;
};

class SelectAndTestTest : public CoreServiceTest, public ::testing::WithParamInterface<TagCallCase> {};

// Selecting and testing read the same kind of response, so one row is checked against both.
TEST_P(SelectAndTestTest, OkIsTheOnlySuccess) {
    setUpService();
    // Returns a step that holds the code by value. The message "why" is sent with OK too, which
    // shows that a success ignores it.
    const auto fill = [](qcommon::ResponseCode code) {
        return [code](qstandin::Outcome& outcome) {
            outcome.mutable_response()->set_code(code);
            outcome.mutable_response()->set_message("why");
        };
    };
    script("SelectOutbound", fill(GetParam().code));
    script("UrlTest", fill(GetParam().code));

    const auto selected = runTask(service->selectOutbound(QStringLiteral("select"), QStringLiteral("beta")));
    const auto tested = runTask(service->urlTest(QStringLiteral("select")));

    expectOutcome(selected, GetParam().failure);
    expectOutcome(tested, GetParam().failure);
    EXPECT_EQ(received().last_url_test().tag(), "select");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SelectAndTestTest,
                         ::testing::Values(TagCallCase{"Ok", qcommon::OK, std::nullopt},
                                           TagCallCase{"Failed", qcommon::FAILED, QStringLiteral("FAILED why")},
                                           TagCallCase{"AuthNeed", qcommon::AUTH_NEED,
                                                       QStringLiteral("AUTH_NEED why")}),
                         caseName<TagCallCase>);

// Validating and generating use the same Parse method and differ in the fields they send and in
// what they read from the answer. Each new script for Parse replaces what the next call gets.
TEST_F(CoreServiceTest, ParseCallsValidateAndGenerate) {
    setUpService();
    script("Parse", [](qstandin::Outcome& outcome) { outcome.mutable_parse()->set_responsecode(qcommon::OK); });
    EXPECT_TRUE(runTask(service->validateConfigByPath(QStringLiteral("/configs/1.json"), QStringLiteral("/tmp/1"))));
    auto parse = received().last_parse();
    EXPECT_EQ(parse.configpath(), "/configs/1.json");
    EXPECT_EQ(parse.temppath(), "/tmp/1");
    // Debug has to be sent, and as false; without the presence check an unset field would look the
    // same.
    EXPECT_TRUE(parse.has_debug());
    EXPECT_FALSE(parse.debug());

    script("Parse", [](qstandin::Outcome& outcome) {
        outcome.mutable_parse()->set_responsecode(qcommon::FAILED);
        outcome.mutable_parse()->set_message("not a profile");
    });
    const auto refused = runTask(service->validateConfigByPath(QStringLiteral("/c"), QStringLiteral("/t")));
    // The error is read next, which is only allowed when the result holds one.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "FAILED not a profile");

    // The content field is what generating returns, character for character.
    script("Parse", [](qstandin::Outcome& outcome) {
        outcome.mutable_parse()->set_responsecode(qcommon::OK);
        outcome.mutable_parse()->set_content(R"({"outbounds":[]})");
    });
    const auto full = runTask(service->generateFullConfigByPath(QStringLiteral("/configs/1.json")));
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, R"({"outbounds":[]})");
    parse = received().last_parse();
    // Generating writes no temporary file path into the request, unlike validating.
    EXPECT_FALSE(parse.has_temppath());
    EXPECT_TRUE(parse.has_debug());
}

// setUpService is left out here, so the first attempt finds no client and the service has to make
// one by itself.
TEST_F(CoreServiceTest, ValidateWithoutClientSetsUpAndTriesAgain) {
    script("Parse", [](qstandin::Outcome& outcome) { outcome.mutable_parse()->set_responsecode(qcommon::OK); });

    EXPECT_TRUE(runTask(service->validateConfigByPath(QStringLiteral("/configs/1.json"), QStringLiteral("/tmp/1"))));

    EXPECT_TRUE(service->coreInterface().isInitialized());
    // One call only: the attempt without a client never reached the server, and the second one
    // did.
    EXPECT_EQ(callCount("Parse"), 1);
    // A set-up outside init does not bump the signal.
    EXPECT_TRUE(bumps.empty());
}

// The answer's message is handed on as it is, so the address is read from its own field.
TEST_F(CoreServiceTest, LanAddressIsTheCoresAnswer) {
    setUpService();
    script("GetLANIP", [](qstandin::Outcome& outcome) { outcome.mutable_lan_ip()->set_ip("192.168.1.20"); });
    const auto answer = runTask(service->getLANIP());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->ip(), "192.168.1.20");
}

// Sends 301 messages, one more than the buffer holds, and then checks clearing and what a later
// listener sees.
TEST_F(CoreServiceTest, TheBufferKeepsTheNewestThreeHundredMessages) {
    setUpService();
    std::vector<QList<qcore::LogMessage>> buffers;
    auto subscription =
        service->watchLogs().listen([&](const QList<qcore::LogMessage>& logs) { buffers.push_back(logs); });
    // The first listener from the set-up and the one watchLogs restarted.
    ASSERT_TRUE(waitUntil([this] { return callCount("LogListener") == 2; }));
    // The restarted log listener is listed last now, where the set-up alone had put it first.
    EXPECT_EQ(service->listenerNames(), (QList<QString>{"bgStatusListener", "fgLogListener"}));

    qstandin::EmitLogsRequest request;
    for (int index = 0; index <= 300; ++index) {
        auto* message = request.add_messages();
        message->set_level(qcore::ERROR);
        message->set_message("line " + std::to_string(index));
    }
    qcommon::Empty empty;
    ASSERT_TRUE(server->control()->EmitLogs(limitedContext().get(), request, &empty).ok());

    ASSERT_TRUE(
        waitUntil([this] { return !service->logs().isEmpty() && service->logs().last().message() == "line 300"; }));
    EXPECT_EQ(service->logs().size(), 300);
    EXPECT_EQ(service->logs().first().message(), "line 1");
    // One buffer for each message, the first with a single entry: subscribing while the buffer was
    // still empty published nothing.
    ASSERT_EQ(buffers.size(), 301u);
    EXPECT_EQ(buffers[0].size(), 1);
    EXPECT_EQ(buffers.back().size(), 300);
    // The limit is the buffer's alone; the log has a line for each message.
    EXPECT_EQ(printer->find(LoggerLevel::Error, QStringLiteral("line ")).size(), 301u);

    EXPECT_TRUE(runTask(service->clearLogs()));
    EXPECT_TRUE(service->logs().isEmpty());
    // Clearing publishes nothing to a listener that is already there, so the count has not moved.
    EXPECT_EQ(buffers.size(), 301u);
    std::vector<QList<qcore::LogMessage>> late;
    auto lateSubscription =
        service->watchLogs().listen([&](const QList<qcore::LogMessage>& logs) { late.push_back(logs); });
    // A listener that joins later is given the current buffer at once, here the empty one left by
    // clearing, so there is no need to wait.
    ASSERT_EQ(late.size(), 1u);
    EXPECT_TRUE(late[0].isEmpty());
}

// One message with three lines stays one entry in the buffer but becomes three records in the log.
TEST_F(CoreServiceTest, MultiLineMessagesAreLoggedLineByLineAtTheMappedLevel) {
    // Replaces the service from SetUp with one whose log level option is trace. This must come
    // before setUpService, which sends the level to the core.
    makeService({}, true, {coreLogLevelOptionProvider.overrideWithValue(LogLevel::trace)});
    setUpService();
    ASSERT_TRUE(waitUntil([this] { return callCount("LogListener") == 1; }));
    EXPECT_EQ(received().last_log_request().level(), qcore::TRACE);

    qstandin::EmitLogsRequest request;
    auto* message = request.add_messages();
    message->set_level(qcore::TRACE);
    message->set_message("first\nsecond\nthird");
    qcommon::Empty empty;
    ASSERT_TRUE(server->control()->EmitLogs(limitedContext().get(), request, &empty).ok());

    ASSERT_TRUE(waitUntil([this] { return service->logs().size() == 1; }));
    std::vector<QString> lines;
    for (const auto& record : printer->records()) {
        // The core's trace level maps to info, the level at which the service logs its own set-up
        // lines, so those are left out by their beginning.
        if (record.loggerName == "QuorvelCoreService" && record.level == LoggerLevel::Info &&
            !record.message.startsWith(QStringLiteral("Quorvel-core")))
            lines.push_back(record.message);
    }
    EXPECT_EQ(lines, (std::vector<QString>{"first", "second", "third"}));
}

// Follows four messages into box.log and checks the stamp, the level, the source, the splitting
// into lines and the masking, then the same texts in the buffer and the app's log.
TEST_F(CoreServiceTest, TheCoresMessagesAreAppendedToBoxLogWithTheirLinksMasked) {
    ASSERT_TRUE(QDir().mkpath(directories.workingDir));
    const QString boxLog = QDir(directories.workingDir).filePath(QStringLiteral("box.log"));
    {
        // The inner scope closes the file before the service appends to it, so "kept" is on disk
        // by then and must survive as the first line.
        QFile earlier(boxLog);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("kept\n");
    }
    makeService({}, true, {coreLogLevelOptionProvider.overrideWithValue(LogLevel::trace)});
    setUpService();
    ASSERT_TRUE(waitUntil([this] { return callCount("LogListener") == 1; }));

    qstandin::EmitLogsRequest request;
    const auto add = [&request](qcore::LogLevel level, qcore::LogType type, const std::string& text) {
        auto* message = request.add_messages();
        message->set_level(level);
        message->set_type(type);
        message->set_message(text);
        // 2026-12-16 00:20:01.123 UTC.
        message->mutable_time()->set_seconds(1797380401);
        // These nanoseconds are 123.456 ms, and the file shows .123, so the stamp is cut to whole
        // milliseconds.
        message->mutable_time()->set_nanos(123'456'000);
    };
    // Everything after the question mark is to be masked, while the method, the host and the path
    // stay readable.
    add(qcore::INFO, qcore::CORE,
        "request to Method [GET] Host [a.example] with URL [http://a.example/api?key=s3cret]");
    // A message with a line break, to check that each of its lines gets the stamp, level and
    // source. In the link the part before the at sign and the query are masked, and the host, port
    // and name remain.
    add(qcore::WARNING, qcore::CONFIG, "outbound \"x\" is left out:\nvless://id@host:443?sni=a#x");
    add(qcore::ERROR, qcore::SERVICE, "engine exited with code 255");
    // The core's local time stamp is for the log page, which leaves out a message's first two words.
    add(qcore::INFO, qcore::CORE, "2026/12/16 01:20:01 core started with 2 outbounds");
    qcommon::Empty empty;
    ASSERT_TRUE(server->control()->EmitLogs(limitedContext().get(), request, &empty).ok());
    // Waits for all four messages, since the file is read once and compared as a whole.
    ASSERT_TRUE(waitUntil([this] { return service->logs().size() == 4; }));

    QFile file(boxLog);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("kept\n"
                             "2026-12-16T00:20:01.123Z INFO [core] request to Method [GET] Host [a.example] with URL "
                             "[http://a.example/api?***]\n"
                             "2026-12-16T00:20:01.123Z WARNING [config] outbound \"x\" is left out:\n"
                             "2026-12-16T00:20:01.123Z WARNING [config] vless://***@host:443?***#x\n"
                             "2026-12-16T00:20:01.123Z ERROR [service] engine exited with code 255\n"
                             "2026-12-16T00:20:01.123Z INFO [core] core started with 2 outbounds\n"));
    // Neither the group nor others may read the file, so both bits have to be off.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    // The log page and the app's log get the masked text too.
    EXPECT_EQ(service->logs().first().message(),
              "request to Method [GET] Host [a.example] with URL [http://a.example/api?***]");
    // The buffer keeps the core's own time stamp, which the line in box.log leaves out because it
    // has its own.
    EXPECT_EQ(service->logs().last().message(), "2026/12/16 01:20:01 core started with 2 outbounds");
    // Goes through the records of all levels, so a copy of the key in a debug line would be found
    // too.
    for (const auto& record : printer->records())
        EXPECT_FALSE(record.message.contains(QStringLiteral("s3cret"))) << record.message.toStdString();
}

// Checks the two level mappings without a server, since both are static functions.
TEST(CoreLogLevelTest, LevelMappings) {
    const std::vector<std::pair<LogLevel, qcore::LogLevel>> toCore{
        {LogLevel::trace, qcore::TRACE},  {LogLevel::debug, qcore::DEBUG}, {LogLevel::info, qcore::INFO},
        {LogLevel::warn, qcore::WARNING}, {LogLevel::error, qcore::ERROR}, {LogLevel::fatal, qcore::FATAL},
        {LogLevel::panic, qcore::FATAL}};
    // Panic has no counterpart in the core's levels and is sent as FATAL, so two app levels share
    // it.
    for (const auto& [app, core] : toCore)
        EXPECT_EQ(QuorvelCoreService::getCoreLogLevel(app), core) << textOf(app).toStdString();

    // Trace goes to info and not to debug, fatal shares the error level, and a value the app does
    // not know, here 17, falls back to info.
    const std::vector<std::pair<qcore::LogLevel, LoggerLevel>> toLogger{
        {qcore::TRACE, LoggerLevel::Info},
        {qcore::DEBUG, LoggerLevel::Debug},
        {qcore::INFO, LoggerLevel::Info},
        {qcore::WARNING, LoggerLevel::Warning},
        {qcore::ERROR, LoggerLevel::Error},
        {qcore::FATAL, LoggerLevel::Error},
        {static_cast<qcore::LogLevel>(17), LoggerLevel::Info}};
    for (const auto& [core, logger] : toLogger)
        EXPECT_EQ(QuorvelCoreService::getLogLevel(core), logger) << core;
}

// A stream that the core ends normally is published as a stop that has an empty message and no
// alert.
TEST_F(CoreServiceTest, StatusStreamEndedByTheCorePublishesAStopWithEmptyMessage) {
    setUpService();
    std::vector<CoreStatus> published;
    auto subscription = service->watchStatus().listen([&](const CoreStatus& status) { published.push_back(status); });
    // watchStatus replaced the set-up's listener.
    ASSERT_TRUE(waitUntil([this] { return callCount("CoreInfoListener") == 2; }));
    // The one line so far comes from the replaced listener, and its error text is compared exactly
    // as the service writes it. It is counted now so that the line for the ended stream can be
    // told apart below.
    EXPECT_EQ(printer->find(LoggerLevel::Error, QStringLiteral("status")).size(), 1u);
    EXPECT_EQ(printer->find(LoggerLevel::Error, QStringLiteral("status"))[0].error, "Canceld");

    // Moves the status to started first, so that the stop which follows is a visible change.
    qcore::CoreInfoResponse started;
    started.set_corestate(qcore::STARTED);
    qcommon::Empty empty;
    ASSERT_TRUE(server->control()->PushStatus(limitedContext().get(), started, &empty).ok());
    ASSERT_TRUE(waitUntil([this] { return service->currentStatus() == CoreStatus::started(); }));
    // Drops what was published up to here, leaving only what the end of the stream causes.
    published.clear();

    qstandin::EndStreamsRequest end;
    end.set_method("CoreInfoListener");
    ASSERT_TRUE(server->control()->EndStreams(limitedContext().get(), end, &empty).ok());

    ASSERT_TRUE(waitUntil([&] { return !published.empty(); }));
    // Exactly one status is published, and it is the form with an empty message, which is not
    // equal to stopped().
    EXPECT_EQ(published, std::vector<CoreStatus>{CoreStatus::stopped(std::nullopt, QString())});
    EXPECT_NE(published[0], CoreStatus::stopped());
    EXPECT_EQ(service->currentStatus(), CoreStatus::stopped(std::nullopt, QString()));
    const auto ends = printer->find(LoggerLevel::Error, QStringLiteral("status"));
    ASSERT_EQ(ends.size(), 2u);
    // Entry 0 belongs to the replaced listener, and entry 1 is the end of this stream.
    EXPECT_EQ(ends[1].error, "done");
    // Its name stays until the next start under it.
    EXPECT_TRUE(service->listenerNames().contains(QStringLiteral("bgStatusListener")));
}

// A stream that fails is handled like one that ends as far as the status goes, but its listener's
// name is taken off the list.
TEST_F(CoreServiceTest, StreamErrorEndsTheListenerAndRemovesItsName) {
    setUpService();
    // Scripted after the set-up, so the failure meets the listener that watchStatus starts and not
    // the first one.
    script("CoreInfoListener", failWith(14, "gone"));
    std::vector<CoreStatus> published;
    bool failed = false;
    auto subscription = service->watchStatus().listen([&](const CoreStatus& status) { published.push_back(status); },
                                                      [&](ErrorPtr) { failed = true; });

    ASSERT_TRUE(waitUntil([this] { return !service->listenerNames().contains(QStringLiteral("bgStatusListener")); }));
    // The subscriber is not told of the error; it receives the stopped status in its place.
    EXPECT_FALSE(failed);
    EXPECT_EQ(published, std::vector<CoreStatus>{CoreStatus::stopped(std::nullopt, QString())});
    const QString error = QStringLiteral("gRPC Error (code: 14, codeName: UNAVAILABLE, message: gone)");
    // The two lines begin differently, with a colon or with the listener's name, so neither search
    // counts the other's line.
    EXPECT_EQ(printer->find(LoggerLevel::Error, QStringLiteral("Stream error: ") + error).size(), 1u);
    EXPECT_EQ(printer->find(LoggerLevel::Error, QStringLiteral("Stream error in bgStatusListener: ") + error).size(),
              1u);
}

// With no profile started both group streams still deliver something, so a listener can tell that
// there is nothing to show.
TEST_F(CoreServiceTest, GroupStreamsFollowTheCore) {
    setUpService();
    std::vector<QList<qcore::OutboundGroup>> active;
    std::vector<std::shared_ptr<const qcore::OutboundGroup>> shown;
    auto activeSubscription = service->watchActiveGroups().listen(
        [&](const QList<qcore::OutboundGroup>& groups) { active.push_back(groups); });
    auto shownSubscription = service->watchGroup().listen(
        [&](const std::shared_ptr<const qcore::OutboundGroup>& group) { shown.push_back(group); });

    // The last known list (none yet) first, then the stopped core's empty list.
    ASSERT_TRUE(waitUntil([&] { return active.size() >= 2 && !shown.empty(); }));
    EXPECT_TRUE(active[0].isEmpty());
    EXPECT_TRUE(active[1].isEmpty());
    // A null pointer stands for no group, where the list of active groups is empty.
    EXPECT_FALSE(shown[0]);
    EXPECT_EQ(printer->find(LoggerLevel::Info, QStringLiteral("watching active groups")).size(), 1u);
}

// Runs through the operations without a client. Those that return a result must fail with one text
// or succeed quietly, and those that return a stream must end it at once, with the exception of
// watchStats.
TEST_F(CoreServiceTest, BeforeSetUp) {
    const QString missing = QStringLiteral("the core client is not set up yet");
    expectOutcome(runTask(service->start(QStringLiteral("/p"), QStringLiteral("n"), false)),
                  QStringLiteral("ConnectionFailure.unexpected(error: the core client is not set up yet, stackTrace: "
                                 "null)"));
    // Start publishes starting before it finds that there is no client, and that status stays.
    EXPECT_EQ(service->currentStatus(), CoreStatus::starting());

    // Stop still reports success and publishes stopped, but it logs the missing client as an
    // error.
    EXPECT_TRUE(runTask(service->stop()));
    EXPECT_EQ(service->currentStatus(), CoreStatus::stopped());
    EXPECT_EQ(
        printer->find(LoggerLevel::Error, QStringLiteral("failed to stop bg core: the core client is not set up yet"))
            .size(),
        1u);

    expectOutcome(runTask(service->restart(QStringLiteral("/p"), QStringLiteral("n"), false)), missing);
    expectOutcome(runTask(service->changeOptions(defaultOptionRecord())), missing);
    expectOutcome(runTask(service->generateFullConfigByPath(QStringLiteral("/p"))), missing);
    expectOutcome(runTask(service->selectOutbound(QStringLiteral("g"), QStringLiteral("o"))), missing);
    expectOutcome(runTask(service->urlTest(QStringLiteral("g"))), missing);
    // These two operations also log their failure, once each, besides returning it.
    EXPECT_EQ(printer->find(LoggerLevel::Error, QStringLiteral("error selecting outbound: ")).size(), 1u);
    EXPECT_EQ(printer->find(LoggerLevel::Error, QStringLiteral("error in url test: ")).size(), 1u);
    const auto lanAddress = runTask(service->getLANIP());
    ASSERT_FALSE(lanAddress);
    EXPECT_EQ(lanAddress.error(), "the core client is not set up yet");
    EXPECT_EQ(
        printer->find(LoggerLevel::Error, QStringLiteral("failed to get LAN IP: the core client is not set up yet"))
            .size(),
        1u);
    // Clearing concerns only the service's own buffer, so it works without a client.
    EXPECT_TRUE(runTask(service->clearLogs()));

    // The error and the end both arrive while listen is running, which is why they are checked
    // without waiting.
    ErrorPtr statusError;
    bool statusDone = false;
    auto status = service->watchStatus().listen([](const CoreStatus&) {}, [&](ErrorPtr error) { statusError = error; },
                                                [&] { statusDone = true; });
    EXPECT_EQ(errorText(statusError), "the core client is not set up yet");
    EXPECT_TRUE(statusDone);

    // The counters are shared by the three streams below: each must end without a value, giving 0
    // values and 3 ends.
    int values = 0;
    int ended = 0;
    auto logs = service->watchLogs().listen([&](const auto&) { ++values; }, {}, [&] { ++ended; });
    auto groups = service->watchActiveGroups().listen([&](const auto&) { ++values; }, {}, [&] { ++ended; });
    auto group = service->watchGroup().listen([&](const auto&) { ++values; }, {}, [&] { ++ended; });
    EXPECT_EQ(values, 0);
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(
        printer->find(LoggerLevel::Debug, QStringLiteral("core is not initialized, returning empty log stream")).size(),
        1u);
    // Two lines, because watchActiveGroups and watchGroup log the same text.
    EXPECT_EQ(printer->find(LoggerLevel::Debug, QStringLiteral("core is not initialized, returning empty group stream"))
                  .size(),
              2u);

    // Unlike the other streams this one throws when it is opened, after logging the error, so a
    // caller has to be ready for that before it listens.
    EXPECT_THROW(service->watchStats(), MissingCoreClientError);
    EXPECT_EQ(printer->find(LoggerLevel::Error, QStringLiteral("error watching stats: ")).size(), 1u);
}

} // namespace
} // namespace zelno::test
