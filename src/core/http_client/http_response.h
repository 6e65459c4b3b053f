#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace zelno {

// A successful (2xx) answer. The body of a download is in its file, not here.
struct HttpResponse {
    int statusCode = 0;
    // The address that answered, after redirects, without user information.
    QUrl url;
    // As received; Qt joins repeated headers into one.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The body decoded, when the server declared JSON content and sent a body.
    std::optional<nlohmann::json> json;

    // The value of the header called `name` (any case); empty when there is none.
    QByteArray header(const QByteArray& name) const;

    friend bool operator==(const HttpResponse&, const HttpResponse&) = default;
};

// "HttpResponse(200, <url with user information and query masked>, <n> bytes)".
QString textOf(const HttpResponse& response);

} // namespace zelno
