#pragma once

#include "state/stream.h"

#include <QString>
#include <concepts>
#include <exception>
#include <expected>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace zelno {

// An either-result that yields a failure F or a value T.
template <typename T, typename F> using TaskEither = QCoro::Task<std::expected<T, F>>;

namespace detail {

template <typename Task> struct TaskValue;
template <typename T> struct TaskValue<QCoro::Task<T>> { using type = T; };

template <typename OnError> auto callOnError(OnError& onError, std::exception_ptr error) {
    if constexpr (std::invocable<OnError&, std::exception_ptr, QString>)
        return onError(std::move(error), QString());
    else
        return onError(std::move(error));
}

} // namespace detail

// Awaits `run` (a callable giving a TaskEither) and yields its result; whatever it throws becomes the failure
// `onError(error, stackTrace)` (or `onError(error)`). A failure that `run` yields passes through unchanged. Logs
// nothing.
//
//   return exceptionHandler([this, id]() -> TaskEither<Profile, ProfileFailure> { ... },
//                           [](std::exception_ptr error, QString stack) {
//                               return ProfileFailure{ProfileUnexpectedFailure{{error, stack}}};
//                           });
template <typename Run, typename OnError>
auto exceptionHandler(Run run, OnError onError)
    -> QCoro::Task<typename detail::TaskValue<std::invoke_result_t<Run&>>::type> {
    using Result = typename detail::TaskValue<std::invoke_result_t<Run&>>::type;
    std::exception_ptr thrown;
    try {
        co_return co_await run();
    } catch (...) {
        thrown = std::current_exception();
    }
    co_return Result(std::unexpect, detail::callOnError(onError, std::move(thrown)));
}

// Each value of `source` as a right and each of its errors as a left holding `onError(error, stackTrace)` (or
// `onError(error)`). An error does not end the stream; it ends when `source` ends.
//
//   Stream<std::expected<QString, LogFailure>> lines =
//       handleExceptions(watchLines(), [](std::exception_ptr error) { return LogFailure{LogUnexpected{{error}}}; });
template <typename T, typename OnError> auto handleExceptions(const Stream<T>& source, OnError onError) {
    using F = decltype(detail::callOnError(onError, std::exception_ptr()));
    using Either = std::expected<T, F>;
    return source.map([](const T& value) { return Either(value); }).handleErrors([onError](std::exception_ptr error) {
        return Either(std::unexpect, detail::callOnError(onError, std::move(error)));
    });
}

} // namespace zelno
