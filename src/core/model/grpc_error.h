#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace zelno {

// A failed gRPC call: the status code (the numbers of the gRPC protocol, 14 = UNAVAILABLE) and the status message
// when the peer sent one.
class GrpcError final : public std::exception {
public:
    explicit GrpcError(int code, std::optional<QString> message = std::nullopt);

    int code() const { return m_code; }
    const std::optional<QString>& message() const { return m_message; }
    // "UNAVAILABLE" for 14; "UNKNOWN" for codes outside the protocol.
    QString codeName() const;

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
