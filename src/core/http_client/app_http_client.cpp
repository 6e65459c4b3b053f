#include "core/http_client/app_http_client.h"

#include "core/http_client/http_exchange.h"
#include "core/links/uri_reference.h"
#include "state/completion.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QTcpSocket>
#include <array>

using namespace std::chrono_literals;

namespace zelno {

namespace {

constexpr Millis kProbeTimeout = 5s;
constexpr int kMaxRetries = 3;
constexpr std::array<Millis, 3> kRetryDelays{1s, 2s, 3s};
constexpr std::array kRetryableStatuses{408, 429, 440, 460, 499, 500, 502, 503, 504,
                                        520, 521, 522, 523, 524, 525, 527, 598, 599};

// The local proxy by the machine's standard host name, on the port current when a connection is made.
class LocalProxyFactory final : public QNetworkProxyFactory {
public:
    explicit LocalProxyFactory(const std::atomic<int>& port)
        : m_port(port) {}

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override {
        return {
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("localhost"), static_cast<quint16>(m_port.load()))};
    }

private:
    const std::atomic<int>& m_port;
};

bool isRetryable(const HttpExchangeFailure& failure) {
    const auto& error = failure.error;
    switch (error.kind()) {
    case HttpClientErrorKind::badResponse:
        return !error.statusCode() ||
               std::ranges::find(kRetryableStatuses, *error.statusCode()) != kRetryableStatuses.end();
    case HttpClientErrorKind::cancel:
        return false;
    default:
        return !failure.formatError;
    }
}

// Waits `delay`; false when `cancelToken` was cancelled before or meanwhile (which ends the wait at once).
QCoro::Task<bool> waitUnlessCancelled(Millis delay, const CancelToken& cancelToken) {
    auto done = std::make_shared<Completion<void>>();
    Timer timer = Scheduler::current().schedule(delay, [done] { done->complete(); });
    const auto registration = cancelToken.onCancel([done] { done->complete(); });
    co_await done->wait();
    co_return !cancelToken.isCancelled();
}

// "Basic" and the Base64 of the link's user information exactly as written, percent-escapes included.
QByteArray basicAuthorization(const QString& link) {
    const auto uri = UriReference::parse(link);
    const QString userInfo = uri ? uri->userInfo() : QString();
    return userInfo.isEmpty() ? QByteArray() : "Basic " + userInfo.toUtf8().toBase64();
}

} // namespace

AppHttpClient::AppHttpClient(Millis timeout, QString userAgent)
    : m_timeout(timeout)
    , m_userAgent(std::move(userAgent))
    , m_logger(Logger::forType<AppHttpClient>()) {}

AppHttpClient::~AppHttpClient() = default;

QNetworkAccessManager& AppHttpClient::direct() {
    if (!m_direct) {
        m_direct = std::make_unique<QNetworkAccessManager>();
        m_direct->setProxy(QNetworkProxy::NoProxy);
    }
    return *m_direct;
}

QNetworkAccessManager& AppHttpClient::throughProxy() {
    if (!m_throughProxy) {
        m_throughProxy = std::make_unique<QNetworkAccessManager>();
        m_throughProxy->setProxyFactory(new LocalProxyFactory(m_port));
    }
    return *m_throughProxy;
}

void AppHttpClient::setProxyPort(int port) {
    m_logger.debug(QStringLiteral("setting proxy port: [") + QString::number(port) + u']');
    m_port.store(port);
}

QCoro::Task<bool> AppHttpClient::isPortOpen(int port) const {
    if (port <= 0 || port > 65535)
        co_return false;
    QTcpSocket socket;
    auto done = std::make_shared<Completion<bool>>();
    // Queued to the application object, so the socket is never destroyed inside its own signal or event.
    QObject* const app = QCoreApplication::instance();
    QObject::connect(
        &socket, &QTcpSocket::connected, app, [done] { done->complete(true); }, Qt::QueuedConnection);
    QObject::connect(
        &socket, &QTcpSocket::errorOccurred, app, [done] { done->complete(false); }, Qt::QueuedConnection);
    const Timer limit = Scheduler::current().schedule(kProbeTimeout, [done] { done->complete(false); });
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port));
    const bool open = co_await done->wait();
    socket.abort();
    co_return open;
}

QCoro::Task<HttpResult> AppHttpClient::get(QString url, std::optional<QString> userAgent) {
    co_return co_await send(std::move(url), QString(), CancelToken(), std::move(userAgent), std::nullopt);
}

QCoro::Task<HttpResult> AppHttpClient::download(QString url, QString path, CancelToken cancelToken,
                                                std::optional<QString> userAgent, std::optional<qint64> maxBytes) {
    co_return co_await send(std::move(url), std::move(path), std::move(cancelToken), std::move(userAgent), maxBytes);
}

QCoro::Task<HttpResult> AppHttpClient::send(QString url, QString path, CancelToken cancelToken,
                                            std::optional<QString> userAgent, std::optional<qint64> maxBytes) {
    const QString link = url.trimmed();
    QUrl address(link, QUrl::TolerantMode);
    if (!HttpExchange::isFetchable(address))
        co_return std::unexpected(HttpExchange::refusedLink(address).error);
    address.setUserInfo(QString());
    const HttpRequestSpec request{address, userAgent.value_or(m_userAgent).toUtf8(), basicAuthorization(link),
                                  std::move(path), maxBytes};

    const bool viaProxy = co_await isPortOpen(port());
    for (int retries = 0;; ++retries) {
        if (cancelToken.isCancelled())
            co_return std::unexpected(HttpExchange::cancelled().error);
        auto result = co_await HttpExchange::run(viaProxy ? throughProxy() : direct(), request, m_timeout, cancelToken);
        if (viaProxy && !result && result.error().noAnswer)
            result = co_await HttpExchange::run(direct(), request, m_timeout, cancelToken);
        if (result)
            co_return std::move(*result);
        if (retries == kMaxRetries || !isRetryable(result.error()))
            co_return std::unexpected(std::move(result.error().error));
        const Millis delay = kRetryDelays[std::min<std::size_t>(retries, kRetryDelays.size() - 1)];
        if (!co_await waitUnlessCancelled(delay, cancelToken))
            co_return std::unexpected(HttpExchange::cancelled().error);
    }
}

} // namespace zelno
