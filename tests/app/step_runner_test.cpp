/*
 * Runs coroutine steps on a hand-moved clock and checks both what the caller gets back and what
 * the log shows. Each test builds an operation, passes the step to follow(), moves the clock and
 * then reads the shared Outcome. The log goes to a recording printer that turns records into text
 * lines, so order, level and wording can be compared as a list. The clock has to be moved before
 * an outcome is read as done, because even a step that never sleeps reaches its caller on a later
 * turn.
 */
#include "app/step_runner.h"
#include "core/logger/log_root.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace zelno;
using namespace std::chrono_literals;

namespace {

class RecordingPrinter final : public LogPrinter {
public:
    // A record with an error becomes two entries, so a failed step shows three lines in all: its
    // start, its failure and the error's text.
    void onLog(const LogRecord& record) override {
        lines << QStringLiteral("%1 %2").arg(levelLetter(record.level), record.message);
        if (record.error)
            lines << QStringLiteral("  error: ") + *record.error;
    }
    // Whatever is not debug, info or warning prints as E, so these lines cannot tell an error from
    // a more severe level.
    static QString levelLetter(LoggerLevel level) {
        switch (level) {
        case LoggerLevel::Debug:
            return QStringLiteral("D");
        case LoggerLevel::Info:
            return QStringLiteral("I");
        case LoggerLevel::Warning:
            return QStringLiteral("W");
        default:
            return QStringLiteral("E");
        }
    }
    QStringList lines;
};

// done is set last, after a value or an exception has been stored, so a test asserts it before it
// looks at the other two. A task that threw leaves value empty.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

// The inner lambda captures nothing and takes the task and the outcome as parameters. Parameters
// are moved into the coroutine's frame, while captures would go with the temporary lambda at the
// end of this statement, before a suspended task resumes.
template <typename T> std::shared_ptr<Outcome<T>> follow(QCoro::Task<T> task) {
    auto outcome = std::make_shared<Outcome<T>>();
    [](QCoro::Task<T> inner, std::shared_ptr<Outcome<T>> out) -> QCoro::Task<> {
        try {
            // emplace fills the outer optional even when T is an optional itself, so a step that
            // yielded nothing still differs from one that gave no result.
            out->value.emplace(co_await std::move(inner));
        } catch (...) {
            // The wrapper's own task is dropped, so an exception let out here would reach no test.
            // Stored, it can be rethrown and its type checked.
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), outcome);
    return outcome;
}

class StepRunnerTest : public ::testing::Test {
protected:
    // Every level is let through because the duration line is a debug record.
    void SetUp() override { LogRoot::install(printer, LoggerLevel::All); }

    VirtualScheduler time;
    std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
};

TEST_F(StepRunnerTest, ASucceedingStepLogsItsStartAndItsDuration) {
    StepRunner::Operation<int> operation = []() -> QCoro::Task<int> {
        co_await sleepFor(250ms);
        co_return 7;
    };
    auto outcome = follow(StepRunner::init(QStringLiteral("profile repository"), std::move(operation)));
    // The clock moves by exactly the operation's sleep, and the expected line says 250ms, so the
    // duration must be measured on this clock too.
    time.advance(250ms);

    ASSERT_TRUE(outcome->done);
    EXPECT_EQ(outcome->value, 7);
    EXPECT_EQ(printer->lines, (QStringList{QStringLiteral("I initializing [profile repository]"),
                                           QStringLiteral("D [profile repository] initialized in 250ms")}));
}

TEST_F(StepRunnerTest, AFailingStepLogsItsErrorAndFailsWithIt) {
    StepRunner::Operation<int> operation = []() -> QCoro::Task<int> {
        throw std::runtime_error("no configs directory");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself and not the task.
        co_return 0;
    };
    auto outcome = follow(StepRunner::init(QStringLiteral("profile repository"), std::move(operation)));
    time.runDue();

    ASSERT_TRUE(outcome->done);
    ASSERT_TRUE(outcome->error);
    EXPECT_THROW(std::rethrow_exception(outcome->error), std::runtime_error);
    EXPECT_EQ(printer->lines, (QStringList{QStringLiteral("I initializing [profile repository]"),
                                           QStringLiteral("E [profile repository] error initializing"),
                                           QStringLiteral("  error: no configs directory")}));
}

TEST_F(StepRunnerTest, AToleratedStepTurnsItsFailureIntoNothingWithoutAnotherLine) {
    StepRunner::Operation<int> operation = []() -> QCoro::Task<int> {
        throw std::runtime_error("broken");
        co_return 0;
    };
    auto outcome = follow(StepRunner::safeInit(QStringLiteral("active profile"), std::move(operation)));
    time.runDue();

    ASSERT_TRUE(outcome->done);
    EXPECT_FALSE(outcome->error);
    // The outer optional is set because the task returned; the inner one is empty because the step
    // failed. Comparing with a bare nullopt would test the outer one.
    EXPECT_EQ(outcome->value, std::optional<std::optional<int>>(std::optional<int>()));
    EXPECT_EQ(printer->lines.size(), 3);
}

// The flag is a parameter held by value, so it stays alive in the coroutine's frame after the step
// has given up waiting.
QCoro::Task<> slowWork(std::shared_ptr<bool> finished) {
    co_await sleepFor(5s);
    *finished = true;
}

TEST_F(StepRunnerTest, AStepOverItsLimitFailsWithATimeOutWhileItsWorkGoesOn) {
    auto finished = std::make_shared<bool>(false);
    StepRunner::Operation<void> operation = [finished] { return slowWork(finished); };
    auto outcome = follow(StepRunner::safeInit(QStringLiteral("system tray"), std::move(operation), 1000ms));
    // 999ms leaves the step open and 1ms more reaches its 1000ms limit. The last 4s bring the
    // clock to 5s, when slowWork sets its flag.
    time.advance(999ms);
    EXPECT_FALSE(outcome->done);
    time.advance(1ms);

    ASSERT_TRUE(outcome->done);
    // A void operation has no value to hand on, so its tolerated result is a bool, false for a
    // failure.
    EXPECT_EQ(outcome->value, false);
    EXPECT_EQ(printer->lines,
              (QStringList{QStringLiteral("I initializing [system tray]"),
                           QStringLiteral("E [system tray] error initializing"),
                           QStringLiteral("  error: TimeoutException after 1000ms: Future not completed")}));
    time.advance(4s);
    EXPECT_TRUE(*finished);
}

// A tolerated step failing in each way it can: thrown by its operation, yielded by a settled one, or thrown by a
// settled one anyway.
struct ToleratedFailureCase {
    // It becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // A callable and not a ready task: parameters are made before the fixture, with its clock and
    // printer, exists.
    std::function<QCoro::Task<std::optional<bool>>()> run;
};

class ToleratedFailureTest : public StepRunnerTest, public ::testing::WithParamInterface<ToleratedFailureCase> {};

TEST_P(ToleratedFailureTest, IsLoggedAlikeAndYieldsNothing) {
    auto outcome = follow(GetParam().run());
    time.runDue();

    ASSERT_TRUE(outcome->done);
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(outcome->value, std::optional<std::optional<bool>>(std::optional<bool>()));
    EXPECT_EQ(printer->lines, (QStringList{QStringLiteral("I initializing [system tray]"),
                                           QStringLiteral("E [system tray] error initializing"),
                                           QStringLiteral("  error: the desktop has no system tray")}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ToleratedFailureTest,
    ::testing::Values(
        ToleratedFailureCase{"thrown",
                             [] {
                                 StepRunner::Operation<bool> operation = []() -> QCoro::Task<bool> {
                                     throw std::runtime_error("the desktop has no system tray");
                                     co_return true;
                                 };
                                 return StepRunner::safeInit(QStringLiteral("system tray"), std::move(operation));
                             }},
        ToleratedFailureCase{
            "yielded",
            [] {
                // No exception is thrown here; the operation returns normally with a value that
                // holds the error.
                StepRunner::SettledOperation<bool> operation = []() -> QCoro::Task<AsyncValue<bool>> {
                    co_return AsyncValue<bool>::error(std::runtime_error("the desktop has no system tray"));
                };
                return StepRunner::safeInitSettled(QStringLiteral("system tray"), std::move(operation));
            }},
        ToleratedFailureCase{"thrownBySettled",
                             [] {
                                 StepRunner::SettledOperation<bool> operation = []() -> QCoro::Task<AsyncValue<bool>> {
                                     throw std::runtime_error("the desktop has no system tray");
                                     co_return AsyncValue<bool>::data(true);
                                 };
                                 return StepRunner::safeInitSettled(QStringLiteral("system tray"),
                                                                    std::move(operation));
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepRunnerTest, ASettledStepLogsItsDurationAndGivesItsValue) {
    StepRunner::SettledOperation<int> operation = []() -> QCoro::Task<AsyncValue<int>> {
        co_await sleepFor(250ms);
        co_return AsyncValue<int>::data(7);
    };
    auto outcome = follow(StepRunner::safeInitSettled(QStringLiteral("active profile"), std::move(operation)));
    time.advance(250ms);

    ASSERT_TRUE(outcome->done);
    // The 7 fills both layers: the task returned, and the step had a value.
    EXPECT_EQ(outcome->value, std::optional<std::optional<int>>(7));
    EXPECT_EQ(printer->lines, (QStringList{QStringLiteral("I initializing [active profile]"),
                                           QStringLiteral("D [active profile] initialized in 250ms")}));
}

TEST_F(StepRunnerTest, TheCallerGoesOnOnALaterTurnNotInsideTheStepsCompletion) {
    StepRunner::Operation<int> operation = []() -> QCoro::Task<int> { co_return 1; };
    auto outcome = follow(StepRunner::init(QStringLiteral("app info"), std::move(operation)));
    // The operation finishes without suspending, yet the caller has not gone on until the due turn
    // is run.
    EXPECT_FALSE(outcome->done);
    time.runDue();
    EXPECT_TRUE(outcome->done);
}

} // namespace
