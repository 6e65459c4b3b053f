/*
 * Checks that exceptions raised inside a task or sent through a stream come out as values of the
 * failure type instead of escaping. The task tests run exceptionHandler to its end with
 * test::runTask and inspect the resulting std::expected; the stream test pushes events into a
 * PublishSubject and collects what handleExceptions emits. In both cases a mapper passed by the
 * caller turns the caught exception into a SampleFailure.
 */
#include "core/model/exception_handler.h"
#include "core/model/failure_error.h"
#include "sample_failure.h"
#include "state/publish_subject.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::sample;

namespace {

using Result = std::expected<int, SampleFailure>;

// The inner braces initialise the UnexpectedFailure base of the aggregate, the outer ones
// SampleUnexpected itself.
SampleFailure toUnexpected(std::exception_ptr error, const QString& stackTrace) {
    return SampleUnexpected{{std::move(error), stackTrace}};
}

TEST(ModelExceptionHandler, PassesValuesAndFailuresThrough) {
    const Result value =
        test::runTask(exceptionHandler([]() -> TaskEither<int, SampleFailure> { co_return 7; }, toUnexpected));
    EXPECT_EQ(value, Result(7));

    const Result failure = test::runTask(exceptionHandler(
        []() -> TaskEither<int, SampleFailure> { co_return std::unexpected(SampleFailure{SampleNotFound{}}); },
        toUnexpected));
    EXPECT_EQ(failure, Result(std::unexpect, SampleNotFound{}));
}

TEST(ModelExceptionHandler, WhateverIsThrownBecomesTheUnexpectedCase) {
    const Result thrownInside = test::runTask(exceptionHandler(
        []() -> TaskEither<int, SampleFailure> {
            // Suspending first makes the throw happen after the coroutine has been resumed, not
            // during its first run.
            co_await sleepFor(Millis(1));
            throw std::runtime_error("database is locked");
        },
        toUnexpected));
    ASSERT_FALSE(thrownInside.has_value());
    EXPECT_EQ(textOf(thrownInside.error()),
              QStringLiteral("SampleFailure.unexpected(UnexpectedFailure(error: database is locked, stackTrace: ))"));

    // With no co_await or co_return this lambda is a plain function, so it throws from the call
    // itself, before a task exists. The mapper takes one argument here, which shows that the stack
    // trace parameter can be left out.
    const Result thrownBeforeTheTask = test::runTask(exceptionHandler(
        []() -> TaskEither<int, SampleFailure> { throw GrpcError(14); },
        [](std::exception_ptr error) -> SampleFailure { return SampleUnexpected{{std::move(error)}}; }));
    ASSERT_FALSE(thrownBeforeTheTask.has_value());
    const FakeTextLookup t;
    EXPECT_EQ(errorToPair(t, thrownBeforeTheTask.error()),
              (ErrorPair{QStringLiteral("Unexpected error"),
                         QStringLiteral("gRPC Error (code: 14, codeName: UNAVAILABLE)")}));
}

TEST(ModelExceptionHandler, ThrownFailureKeepsItsPresentation) {
    const Result result = test::runTask(exceptionHandler(
        []() -> TaskEither<int, SampleFailure> {
            // A failure thrown as an exception must still present as its own case: the
            // invalidConfig key and "bad json", not the generic "Unexpected error".
            throwFailure(SampleFailure{SampleInvalidConfig{{}, QStringLiteral("bad json")}});
        },
        toUnexpected));
    ASSERT_FALSE(result.has_value());
    const FakeTextLookup t;
    EXPECT_EQ(errorToPair(t, result.error()),
              (ErrorPair{QStringLiteral("errors.profiles.invalidConfig"), QStringLiteral("bad json")}));
}

TEST(ModelHandleExceptions, ErrorsBecomeLeftsAndTheStreamGoesOnUntilTheSourceEnds) {
    PublishSubject<int> source;
    std::vector<Result> seen;
    bool done = false;
    auto subscription = handleExceptions(source.stream(), toUnexpected)
                            .listen([&](const Result& result) { seen.push_back(result); }, {}, [&] { done = true; });

    source.add(1);
    // The error takes its place in order between the two values and does not end the stream, hence
    // three results and done still false until close().
    source.addError(makeErrorPtr(QStringLiteral("log file vanished")));
    source.add(2);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], Result(1));
    ASSERT_FALSE(seen[1].has_value());
    EXPECT_EQ(textOf(seen[1].error()),
              QStringLiteral("SampleFailure.unexpected(UnexpectedFailure(error: log file vanished, stackTrace: ))"));
    EXPECT_EQ(seen[2], Result(2));
    EXPECT_FALSE(done);

    source.close();
    EXPECT_TRUE(done);
}

} // namespace
