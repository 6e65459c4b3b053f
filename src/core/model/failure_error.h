#pragma once

#include "core/model/error_presenter.h"

#include <QByteArray>
#include <any>
#include <exception>
#include <functional>
#include <memory>

namespace zelno {

// Carries a failure value through code that only knows exceptions (std::exception_ptr in AsyncValue, stream
// errors), so the presenter still presents it as that failure.
class FailureError final : public std::exception {
public:
    template <Failure F>
    explicit FailureError(F failure)
        : m_text(textOf(failure).toUtf8())
        , m_toPair([failure](const TextLookup& t) { return errorToPair(t, failure); })
        , m_failure(std::make_shared<const std::any>(std::move(failure))) {}

    // The failure's text form.
    const char* what() const noexcept override { return m_text.constData(); }
    ErrorPair toPair(const TextLookup& t) const { return m_toPair(t); }
    // The failure when it is an F, else none.
    template <typename F> const F* failure() const { return std::any_cast<F>(m_failure.get()); }

private:
    QByteArray m_text;
    std::function<ErrorPair(const TextLookup&)> m_toPair;
    std::shared_ptr<const std::any> m_failure;
};

// Any error value as an exception pointer: a failure is wrapped in a FailureError, anything else (a text, an HTTP
// client error, a gRPC error) is carried as it is.
template <typename E> std::exception_ptr makeErrorPtr(E error) {
    if constexpr (Failure<E>)
        return std::make_exception_ptr(FailureError(std::move(error)));
    else
        return std::make_exception_ptr(std::move(error));
}

// Throws a failure so that whoever catches it can still present it as that failure.
template <Failure F> [[noreturn]] void throwFailure(F failure) {
    throw FailureError(std::move(failure));
}

} // namespace zelno
