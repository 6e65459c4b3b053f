/*
 * Chooses a catalogue headline by the kind of an HTTP client error and passes the error's message
 * on as the details, except for time-outs. The status code plays no part in the choice.
 */
#include "core/model/http_error_presenter.h"

namespace zelno {

ErrorPair HttpErrorPresenter::present(const HttpClientError& error, const TextLookup& t) {
    switch (error.kind()) {
    case HttpClientErrorKind::connectionTimeout:
    case HttpClientErrorKind::sendTimeout:
    case HttpClientErrorKind::receiveTimeout:
        // The message is dropped here even when the error carries one.
        return {t.text(QStringLiteral("errors.connection.timeout")), std::nullopt};
    case HttpClientErrorKind::badCertificate:
        return {t.text(QStringLiteral("errors.connection.badCertificate")), error.message()};
    case HttpClientErrorKind::badResponse:
        return {t.text(QStringLiteral("errors.connection.badResponse")), error.message()};
    case HttpClientErrorKind::connectionError:
        return {t.text(QStringLiteral("errors.connection.connectionError")), error.message()};
    case HttpClientErrorKind::cancel:
    case HttpClientErrorKind::unknown:
        // Both kinds share the general headline below, which also covers values outside the
        // enumerators.
        break;
    }
    return {t.text(QStringLiteral("errors.connection.unexpected")), error.message()};
}

} // namespace zelno
