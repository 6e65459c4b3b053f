#pragma once

// Turns any error into a headline and optional details from the text catalogue. First matching case wins:
//   1. a gRPC error with a message: that message, presented as a plain text;
//   2. an unexpected failure with an inner error: the inner error;
//   3. a failure: its own `present`;
//   4. an HTTP client error: HttpErrorPresenter;
//   5. anything else: "errors.unexpected" with the error's text form.
// Errors carried as std::exception_ptr are unwrapped first; a failure travels inside one as a FailureError.

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/failure.h"
#include "core/model/grpc_error.h"
#include "core/model/http_client_error.h"
#include "core/model/unexpected_failure.h"
#include "state/text_form.h"

#include <concepts>
#include <exception>
#include <type_traits>
#include <variant>

namespace zelno {

ErrorPair errorToPair(const TextLookup& t, const std::exception_ptr& error);
ErrorPair errorToPair(const TextLookup& t, const GrpcError& error);
ErrorPair errorToPair(const TextLookup& t, const HttpClientError& error);
ErrorPair errorToPair(const TextLookup& t, const QString& text);
ErrorPair errorToPair(const TextLookup& t, const UnexpectedFailure& failure);

// Case 5 for a text form.
ErrorPair unexpectedErrorPair(const TextLookup& t, const QString& errorText);

template <typename E> ErrorPair errorToPair(const TextLookup& t, const E& error) {
    if constexpr (detail::IsVariant<E>::value) {
        return std::visit(
            [&](const auto& active) -> ErrorPair {
                using Case = std::decay_t<decltype(active)>;
                if constexpr (std::derived_from<Case, UnexpectedFailure>) {
                    if (active.error)
                        return errorToPair(t, active.error);
                }
                if constexpr (Failure<E>)
                    return present(error, t);
                else
                    return errorToPair(t, active);
            },
            error);
    } else if constexpr (std::derived_from<E, UnexpectedFailure>) {
        if (error.error)
            return errorToPair(t, error.error);
        if constexpr (Failure<E>)
            return present(error, t);
        else
            return unexpectedErrorPair(t, textOf(error));
    } else if constexpr (Failure<E>) {
        return present(error, t);
    } else {
        return unexpectedErrorPair(t, textOf(error));
    }
}

// The headline of errorToPair.
template <typename E> QString presentShortError(const TextLookup& t, const E& error) {
    return errorToPair(t, error).type;
}

// `action` as the headline; the error's headline as the message, followed by a line break and the error's message
// when it has one.
template <typename E> ErrorPair presentError(const TextLookup& t, const E& error, const QString& action) {
    const ErrorPair pair = errorToPair(t, error);
    return {action, pair.message ? pair.type + u'\n' + *pair.message : pair.type};
}

} // namespace zelno
