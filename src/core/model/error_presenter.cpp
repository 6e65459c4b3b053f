/*
 * Reduces exception pointers, gRPC errors, HTTP client errors, plain texts and unexpected failures
 * to an ErrorPair. The pointer overload recovers the concrete type by rethrowing, then hands over
 * to the matching overload or to the FailureError itself. What gets no headline of its own ends in
 * unexpectedErrorPair.
 */
#include "core/model/error_presenter.h"

#include "core/model/error_text.h"
#include "core/model/failure_error.h"
#include "core/model/http_error_presenter.h"

namespace zelno {

ErrorPair unexpectedErrorPair(const TextLookup& t, const QString& errorText) {
    return {t.text(QStringLiteral("errors.unexpected")), errorText};
}

ErrorPair errorToPair(const TextLookup& t, const std::exception_ptr& error) {
    // std::rethrow_exception needs a non-null pointer, so an absent error is answered before the
    // try.
    if (!error)
        return unexpectedErrorPair(t, errorText(error));
    try {
        std::rethrow_exception(error);
    } catch (const GrpcError& grpc) {
        return errorToPair(t, grpc);
    } catch (const FailureError& failure) {
        return failure.toPair(t);
    } catch (const HttpClientError& http) {
        return errorToPair(t, http);
    } catch (...) {
        // A thrown QString lands here too, and its text becomes the message.
        return unexpectedErrorPair(t, errorText(error));
    }
}

ErrorPair errorToPair(const TextLookup& t, const GrpcError& error) {
    if (error.message())
        return errorToPair(t, *error.message());
    return unexpectedErrorPair(t, textOf(error));
}

ErrorPair errorToPair(const TextLookup& t, const HttpClientError& error) {
    return HttpErrorPresenter::present(error, t);
}

ErrorPair errorToPair(const TextLookup& t, const QString& text) {
    return unexpectedErrorPair(t, text);
}

ErrorPair errorToPair(const TextLookup& t, const UnexpectedFailure& failure) {
    if (failure.error)
        return errorToPair(t, failure.error);
    return unexpectedErrorPair(t, textOf(failure));
}

} // namespace zelno
