#pragma once

#include <QLatin1StringView>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <exception>

namespace zelno {

// The face of a failure that wraps an error nobody expected. `error` is null when there is no inner error. Any
// value becomes one with makeErrorPtr (failure_error.h).
struct UnexpectedFailure {
    std::exception_ptr error;
    QString stackTrace = {};

    // Errors compare by their text form, so equal failures made apart compare equal.
    friend bool operator==(const UnexpectedFailure& a, const UnexpectedFailure& b);
};

// "UnexpectedFailure(error: <error text>, stackTrace: <stack trace>)"
QString textOf(const UnexpectedFailure& failure);

// The name of a failure family, written where a template takes it: UnexpectedFailureOf<"ProfileFailure">.
template <std::size_t N> struct FailureFamilyName {
    constexpr FailureFamilyName(const char (&text)[N]) { std::copy_n(text, N, value); }
    char value[N];
};

// The unexpected case of a failure family; every family has one:
//
//   using ProfileUnexpectedFailure = UnexpectedFailureOf<"ProfileFailure">;
//   using ProfileFailure = std::variant<ProfileUnexpectedFailure, ProfileNotFoundFailure, ...>;
//   ProfileUnexpectedFailure{{std::current_exception(), stackTrace}}
template <FailureFamilyName Family> struct UnexpectedFailureOf : UnexpectedFailure {
    // The case with a text as its error.
    static UnexpectedFailureOf withText(const QString& text) {
        UnexpectedFailureOf failure;
        failure.error = std::make_exception_ptr(text);
        return failure;
    }
};

// "<family>.unexpected(error: <error>, stackTrace: <stack trace>)", "null" for what is missing.
QString unexpectedFailureText(QLatin1StringView family, const UnexpectedFailure& failure);

template <FailureFamilyName Family> QString textOf(const UnexpectedFailureOf<Family>& failure) {
    return unexpectedFailureText(QLatin1StringView(Family.value), failure);
}

} // namespace zelno
