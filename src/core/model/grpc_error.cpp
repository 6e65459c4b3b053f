/*
 * Holds a gRPC status as a plain integer with an optional message, and renders its text form once,
 * at construction. The enum constructor delegates to the integer one, so both produce the same
 * text, and textOf decodes what what() returns.
 */
#include "core/model/grpc_error.h"

#include <array>

namespace zelno {

GrpcError::GrpcError(GrpcStatusCode code, std::optional<QString> message)
    : GrpcError(static_cast<int>(code), std::move(message)) {}

GrpcError::GrpcError(int code, std::optional<QString> message)
    : m_code(code)
    , m_message(std::move(message)) {
    // what() hands out a pointer into m_text, so the text has to live in the object. codeName() is
    // usable here because m_code is already initialised.
    QString text =
        QStringLiteral("gRPC Error (code: ") + QString::number(m_code) + QStringLiteral(", codeName: ") + codeName();
    if (m_message)
        text += QStringLiteral(", message: ") + *m_message;
    m_text = (text + u')').toUtf8();
}

QString GrpcError::codeName() const {
    static constexpr std::array<const char*, 17> names{
        "OK",        "CANCELLED",      "UNKNOWN",           "INVALID_ARGUMENT",   "DEADLINE_EXCEEDED",
        "NOT_FOUND", "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION",
        "ABORTED",   "OUT_OF_RANGE",   "UNIMPLEMENTED",     "INTERNAL",           "UNAVAILABLE",
        "DATA_LOSS", "UNAUTHENTICATED"};
    // The names are indexed by code, 0 to 16; a code of 17 or -1 would read outside the array.
    if (m_code < 0 || m_code >= static_cast<int>(names.size()))
        return QStringLiteral("UNKNOWN");
    return QString::fromLatin1(names[static_cast<std::size_t>(m_code)]);
}

bool GrpcError::isTransport() const {
    // Code 14 counts whatever its message; code 2 counts only with a message containing "HTTP/2",
    // so code 2 without a message gives false.
    return isUnavailable() ||
           (code() == GrpcStatusCode::unknown && m_message && m_message->contains(QStringLiteral("HTTP/2")));
}

QString textOf(const GrpcError& error) {
    return QString::fromUtf8(error.what());
}

} // namespace zelno
