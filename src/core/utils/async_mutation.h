#pragma once

#include <QString>
#include <exception>
#include <variant>

namespace zelno {

// The state of one asynchronous user action.
struct AsyncMutationIdle {
    friend bool operator==(const AsyncMutationIdle&, const AsyncMutationIdle&) = default;
};
struct AsyncMutationInProgress {
    friend bool operator==(const AsyncMutationInProgress&, const AsyncMutationInProgress&) = default;
};
struct AsyncMutationFail {
    std::exception_ptr error;
    QString stackTrace;
    // Same error (same object or same text form) and same stack trace.
    friend bool operator==(const AsyncMutationFail& a, const AsyncMutationFail& b);
};
struct AsyncMutationSuccess {
    friend bool operator==(const AsyncMutationSuccess&, const AsyncMutationSuccess&) = default;
};

using AsyncMutation = std::variant<AsyncMutationIdle, AsyncMutationInProgress, AsyncMutationFail, AsyncMutationSuccess>;

// "AsyncMutation.idle()", "AsyncMutation.inProgress()", "AsyncMutation.fail(error: ..., stackTrace: ...)",
// "AsyncMutation.success()".
QString textOf(const AsyncMutation& mutation);

} // namespace zelno
