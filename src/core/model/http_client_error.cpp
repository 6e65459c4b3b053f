/*
 * Renders an HTTP client error as text once, in the constructor, from its kind, status code and
 * message. The result is kept as UTF-8 bytes, which what() exposes directly and textOf decodes
 * again.
 */
#include "core/model/http_client_error.h"

namespace zelno {

namespace {

QString kindWords(HttpClientErrorKind kind) {
    switch (kind) {
    case HttpClientErrorKind::connectionTimeout:
        return QStringLiteral("connection timeout");
    case HttpClientErrorKind::sendTimeout:
        return QStringLiteral("send timeout");
    case HttpClientErrorKind::receiveTimeout:
        return QStringLiteral("receive timeout");
    case HttpClientErrorKind::badCertificate:
        return QStringLiteral("bad certificate");
    case HttpClientErrorKind::badResponse:
        return QStringLiteral("bad response");
    case HttpClientErrorKind::connectionError:
        return QStringLiteral("connection error");
    case HttpClientErrorKind::cancel:
        return QStringLiteral("cancel");
    case HttpClientErrorKind::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enumerators; the brackets in the text form then stay
    // empty.
    return {};
}

} // namespace

HttpClientError::HttpClientError(HttpClientErrorKind kind, std::optional<QString> message,
                                 std::optional<int> statusCode)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_statusCode(statusCode) {
    // The kind is always written, the other two parts only when present: a connectionTimeout with
    // neither gives "HttpClientError [connection timeout]", and a message alone follows the
    // bracket as ": " and the message.
    QString text = QStringLiteral("HttpClientError [") + kindWords(m_kind) + u']';
    if (m_statusCode)
        text += QStringLiteral(" (status ") + QString::number(*m_statusCode) + u')';
    if (m_message)
        text += QStringLiteral(": ") + *m_message;
    // Stored in the object because what() returns a pointer into these bytes.
    m_text = text.toUtf8();
}

QString textOf(const HttpClientError& error) {
    return QString::fromUtf8(error.what());
}

} // namespace zelno
