#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace zelno {

// The status codes of the gRPC protocol.
enum class GrpcStatusCode {
    ok = 0,
    cancelled = 1,
    unknown = 2,
    invalidArgument = 3,
    deadlineExceeded = 4,
    notFound = 5,
    alreadyExists = 6,
    permissionDenied = 7,
    resourceExhausted = 8,
    failedPrecondition = 9,
    aborted = 10,
    outOfRange = 11,
    unimplemented = 12,
    internal = 13,
    unavailable = 14,
    dataLoss = 15,
    unauthenticated = 16,
};

// A failed gRPC call: its status code and the status message when the peer sent one.
class GrpcError final : public std::exception {
public:
    explicit GrpcError(GrpcStatusCode code, std::optional<QString> message = std::nullopt);
    // A code as the wire carries it; numbers outside the protocol are kept as they are.
    explicit GrpcError(int code, std::optional<QString> message = std::nullopt);

    GrpcStatusCode code() const { return static_cast<GrpcStatusCode>(m_code); }
    const std::optional<QString>& message() const { return m_message; }
    // "UNAVAILABLE" for 14; "UNKNOWN" for codes outside the protocol.
    QString codeName() const;

    // Nothing serves at the other end (yet): the core is not running or not listening.
    bool isUnavailable() const { return code() == GrpcStatusCode::unavailable; }
    // The call failed beneath the protocol, on the way to the core or back, rather than being answered by it:
    // nothing serving, or an HTTP/2 failure reported as an unknown status.
    bool isTransport() const;

    // The text form, e.g. "gRPC Error (code: 14, codeName: UNAVAILABLE, message: connection refused)".
    const char* what() const noexcept override { return m_text.constData(); }

    friend bool operator==(const GrpcError& a, const GrpcError& b) {
        return a.m_code == b.m_code && a.m_message == b.m_message;
    }

private:
    int m_code;
    std::optional<QString> m_message;
    QByteArray m_text;
};

QString textOf(const GrpcError& error);

} // namespace zelno
