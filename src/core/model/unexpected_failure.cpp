/*
 * Compares unexpected failures and writes their text forms, leaving the wrapped exception to
 * sameError and errorText.
 */
#include "core/model/unexpected_failure.h"

#include "core/model/error_text.h"

namespace zelno {

bool operator==(const UnexpectedFailure& a, const UnexpectedFailure& b) {
    // Equal errors with different stack traces are different failures.
    return a.stackTrace == b.stackTrace && sameError(a.error, b.error);
}

QString unexpectedFailureText(QLatin1StringView family, const UnexpectedFailure& failure) {
    // An empty stack trace is written as "null" here, while textOf below leaves its place empty.
    return family + QStringLiteral(".unexpected(error: ") + errorText(failure.error) +
           QStringLiteral(", stackTrace: ") +
           (failure.stackTrace.isEmpty() ? QStringLiteral("null") : failure.stackTrace) + u')';
}

QString textOf(const UnexpectedFailure& failure) {
    return QStringLiteral("UnexpectedFailure(error: ") + errorText(failure.error) + QStringLiteral(", stackTrace: ") +
           failure.stackTrace + u')';
}

} // namespace zelno
