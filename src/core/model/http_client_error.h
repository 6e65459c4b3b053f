#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace zelno {

enum class HttpClientErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    // An error status; the status code is kept when the response had one.
    badResponse,
    connectionError,
    cancel,
    unknown,
};

// An error of the HTTP client, returned or thrown as it is.
class HttpClientError final : public std::exception {
public:
    explicit HttpClientError(HttpClientErrorKind kind, std::optional<QString> message = std::nullopt,
                             std::optional<int> statusCode = std::nullopt);

    HttpClientErrorKind kind() const { return m_kind; }
    const std::optional<QString>& message() const { return m_message; }
    const std::optional<int>& statusCode() const { return m_statusCode; }

    // The text form, e.g. "HttpClientError [bad response] (status 404): Not Found".
    const char* what() const noexcept override { return m_text.constData(); }

    friend bool operator==(const HttpClientError& a, const HttpClientError& b) {
        return a.m_kind == b.m_kind && a.m_message == b.m_message && a.m_statusCode == b.m_statusCode;
    }

private:
    HttpClientErrorKind m_kind;
    std::optional<QString> m_message;
    std::optional<int> m_statusCode;
    QByteArray m_text;
};

QString textOf(const HttpClientError& error);

} // namespace zelno
