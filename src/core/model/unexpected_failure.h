#pragma once

#include <QString>
#include <exception>

namespace zelno {

// The face of a failure that wraps an error nobody expected. Each failure family's unexpected case derives from it:
//
//   struct ProfileUnexpectedFailure : UnexpectedFailure {};
//   ProfileUnexpectedFailure{{std::current_exception()}}
//
// `error` is null when there is no inner error. Any value becomes one with makeErrorPtr (failure_error.h).
struct UnexpectedFailure {
    std::exception_ptr error;
    QString stackTrace = {};

    // Errors compare by their text form, so equal failures made apart compare equal.
    friend bool operator==(const UnexpectedFailure& a, const UnexpectedFailure& b);
};

// "UnexpectedFailure(error: <error text>, stackTrace: <stack trace>)"
QString textOf(const UnexpectedFailure& failure);

} // namespace zelno
