#pragma once

#include "core/http_client/cancel_token.h"
#include "core/http_client/http_response.h"
#include "core/logger/logger.h"
#include "core/model/http_client_error.h"
#include "state/scheduler.h"

#include <QString>
#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace zelno {

struct HttpRequestSpec;

using HttpResult = std::expected<HttpResponse, HttpClientError>;

// The app's HTTP client. Every request first probes the local proxy's port on the loopback address: when something
// listens there, the request goes through that proxy and falls back to a direct connection when the proxy fails;
// otherwise it goes direct. Connecting and each wait on the answer are limited to the time-out given at
// construction. A failed request is sent again up to three times, after 1, 2 and 3 s, when its failure may pass.
// Credentials written in a link ("https://user:pass@host/...") become a Basic "authorization" header, sent only to
// that link's origin. Only http and https links are fetched.
//
// Runs on the UI thread. The client must outlive the requests it runs.
//
//   AppHttpClient client(15s, appInfo.userAgent());
//   client.setProxyPort(2334);
//   auto result = co_await client.download(link, path, cancelToken);
class AppHttpClient final {
public:
    AppHttpClient(Millis timeout, QString userAgent);
    ~AppHttpClient();
    AppHttpClient(const AppHttpClient&) = delete;
    AppHttpClient& operator=(const AppHttpClient&) = delete;

    // The local proxy's port; 0 (the start) means no proxy is tried.
    void setProxyPort(int port);
    int port() const { return m_port.load(); }
    const QString& userAgent() const { return m_userAgent; }

    // Whether something accepts TCP connections on 127.0.0.1:`port` within 5 s. Never fails.
    QCoro::Task<bool> isPortOpen(int port) const;

    // The body stays in memory; it is also decoded into `json` when the server declares JSON content. `userAgent`
    // replaces the client's own for this request.
    QCoro::Task<HttpResult> get(QString url, std::optional<QString> userAgent = std::nullopt);
    // Streams the body into the file `path`, which is replaced only by a complete download. A body larger than
    // `maxBytes` fails the download and is not sent again.
    QCoro::Task<HttpResult> download(QString url, QString path, CancelToken cancelToken,
                                     std::optional<QString> userAgent = std::nullopt,
                                     std::optional<qint64> maxBytes = std::nullopt);

private:
    QCoro::Task<HttpResult> send(QString url, QString path, CancelToken cancelToken, std::optional<QString> userAgent,
                                 std::optional<qint64> maxBytes);
    // Made on the first request: the client is built at start, its first request comes much later if ever.
    QNetworkAccessManager& direct();
    QNetworkAccessManager& throughProxy();

    Millis m_timeout;
    QString m_userAgent;
    std::atomic<int> m_port{0};
    std::unique_ptr<QNetworkAccessManager> m_direct;
    // Goes through the local proxy on the port current at each request.
    std::unique_ptr<QNetworkAccessManager> m_throughProxy;
    Logger m_logger;
};

} // namespace zelno
