#include "core/model/error_text.h"
#include "core/model/failure_error.h"
#include "core/utils/async_mutation.h"
#include "core/utils/mutation_tracker.h"
#include "state/scheduler.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zelno;

namespace {

TEST(UtilsAsyncMutation, EqualityAndTextForms) {
    const auto error = makeErrorPtr(QStringLiteral("not found"));
    const AsyncMutation fail = AsyncMutationFail{error, QStringLiteral("#0 delete")};
    EXPECT_EQ(fail, AsyncMutation(AsyncMutationFail{error, QStringLiteral("#0 delete")}));
    EXPECT_EQ(fail,
              AsyncMutation(AsyncMutationFail{makeErrorPtr(QStringLiteral("not found")), QStringLiteral("#0 delete")}));
    EXPECT_NE(fail, AsyncMutation(AsyncMutationFail{error, QStringLiteral("#0 update")}));
    EXPECT_NE(fail,
              AsyncMutation(AsyncMutationFail{makeErrorPtr(QStringLiteral("gone")), QStringLiteral("#0 delete")}));
    EXPECT_EQ(AsyncMutation(AsyncMutationIdle{}), AsyncMutation(AsyncMutationIdle{}));
    EXPECT_NE(AsyncMutation(AsyncMutationIdle{}), AsyncMutation(AsyncMutationSuccess{}));

    EXPECT_EQ(textOf(AsyncMutationIdle{}), QStringLiteral("AsyncMutation.idle()"));
    EXPECT_EQ(textOf(AsyncMutationInProgress{}), QStringLiteral("AsyncMutation.inProgress()"));
    EXPECT_EQ(textOf(fail), QStringLiteral("AsyncMutation.fail(error: not found, stackTrace: #0 delete)"));
    EXPECT_EQ(textOf(AsyncMutationSuccess{}), QStringLiteral("AsyncMutation.success()"));
}

QCoro::Task<int> finishAfter(Millis delay, bool fail) {
    co_await sleepFor(delay);
    if (fail)
        throw std::runtime_error("update failed");
    co_return 1;
}

class UtilsMutationTracker : public testing::Test {
protected:
    VirtualScheduler time;
    int successes = 0;
    QStringList failures;
    int changes = 0;
    std::optional<MutationTracker> tracker{std::in_place, [this] { ++successes; },
                                           [this](const std::exception_ptr& error) { failures << errorText(error); },
                                           [this] { ++changes; }};
};

TEST_F(UtilsMutationTracker, FollowsTheActionAndCallsBack) {
    EXPECT_EQ(tracker->state(), AsyncMutation(AsyncMutationIdle{}));
    tracker->setFuture(finishAfter(100ms, false));
    EXPECT_EQ(tracker->state(), AsyncMutation(AsyncMutationInProgress{}));
    time.advance(100ms);
    EXPECT_EQ(tracker->state(), AsyncMutation(AsyncMutationSuccess{}));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(changes, 2);

    tracker->setFuture(finishAfter(100ms, true));
    time.advance(100ms);
    ASSERT_TRUE(std::holds_alternative<AsyncMutationFail>(tracker->state()));
    EXPECT_EQ(failures, QStringList{QStringLiteral("update failed")});
}

TEST_F(UtilsMutationTracker, OnlyTheLatestActionCounts) {
    tracker->setFuture(finishAfter(300ms, true));
    tracker->setFuture(finishAfter(100ms, false));
    time.advance(100ms);
    EXPECT_EQ(tracker->state(), AsyncMutation(AsyncMutationSuccess{}));
    time.advance(200ms);
    EXPECT_EQ(tracker->state(), AsyncMutation(AsyncMutationSuccess{}));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(UtilsMutationTracker, NothingIsCalledOnceTheOwnerIsGone) {
    tracker->setFuture(finishAfter(100ms, true));
    time.advance(99ms);
    tracker.reset();
    time.advance(10ms);
    EXPECT_TRUE(failures.isEmpty());
}

} // namespace
