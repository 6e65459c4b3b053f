#pragma once

#include "core/http_client/cancel_token.h"
#include "core/http_client/http_response.h"
#include "core/model/http_client_error.h"
#include "state/scheduler.h"

#include <QString>
#include <expected>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace zelno {

// One GET as the client sends it, whichever route carries it.
struct HttpRequestSpec {
    // http or https, without user information.
    QUrl url;
    // Empty leaves the platform's own.
    QByteArray userAgent;
    // The "authorization" header; none when empty. Sent only to the origin of `url`.
    QByteArray authorization;
    // Where a download goes; empty keeps the body in memory.
    QString downloadPath;
    // A body that grows past this many bytes is abandoned; none means HttpExchange::maxBodyBytes.
    std::optional<qint64> maxBytes = std::nullopt;
};

// Why an exchange failed, with what the retry and route rules need besides the error.
struct HttpExchangeFailure {
    HttpClientError error;
    // The link or the answer cannot be used as it is (a refused link, a body that is not the JSON it claims to be):
    // sending again cannot help.
    bool formatError = false;
    // The network failed before any HTTP answer arrived, so through a proxy the proxy itself may have failed.
    bool noAnswer = false;
};

using HttpExchangeResult = std::expected<HttpResponse, HttpExchangeFailure>;

// Sends one GET through `manager` and follows up to five redirects, dropping the authorization on a redirect to
// another origin. Each hop has `timeout` to connect and `timeout` for every wait on the answer. A download streams a
// 2xx body into a temporary file of its own beside the target and puts it in place only when complete; no body grows
// past its cap, and the bodies of redirects and errors are dropped as they arrive.
class HttpExchange final {
public:
    HttpExchange() = delete;

    // The largest body kept, in memory or in a download, unless the request sets its own cap.
    static constexpr qint64 maxBodyBytes = 16 * 1024 * 1024;

    static QCoro::Task<HttpExchangeResult> run(QNetworkAccessManager& manager, HttpRequestSpec request, Millis timeout,
                                               CancelToken cancelToken);

    // The failure for a link the client does not fetch (only http and https are).
    static HttpExchangeFailure refusedLink(const QUrl& url);
    static HttpExchangeFailure cancelled();
    static bool isFetchable(const QUrl& url);
};

} // namespace zelno
