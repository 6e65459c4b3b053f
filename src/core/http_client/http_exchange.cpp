#include "core/http_client/http_exchange.h"

#include "core/links/masked_link.h"
#include "core/preferences/background_io.h"
#include "core/utils/bounded_json.h"
#include "platform/atomic_file.h"
#include "state/completion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace zelno {

namespace {

constexpr int kMaxRedirects = 5;
// What the network thread may hold for a reply before the UI thread reads it; beyond it the transfer waits.
constexpr qint64 kReadBufferBytes = 1024 * 1024;
constexpr qsizetype kReadSliceBytes = 64 * 1024;

struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

bool isSuccess(int status) {
    return status >= 200 && status < 300;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isJsonContent(const QByteArray& contentType) {
    const QByteArray mime = contentType.split(';').constFirst().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

bool isSameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() &&
           a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

HttpExchangeFailure failure(HttpClientErrorKind kind, const QString& message, bool noAnswer = false,
                            std::optional<int> status = std::nullopt) {
    return HttpExchangeFailure{HttpClientError(kind, message, status), false, noAnswer};
}

// Qt's error texts may quote the address, whose query can hold a token.
QString networkMessage(const QNetworkReply& reply) {
    QString message = reply.errorString();
    for (const auto format : {QUrl::FullyEncoded, QUrl::PrettyDecoded}) {
        const QString address = reply.url().toString(format);
        message.replace(address, maskedLink(address));
    }
    return message;
}

HttpExchangeFailure networkFailure(const QNetworkReply& reply, bool answered) {
    const auto code = reply.error();
    QString message = networkMessage(reply);
    // Qt stops a body that inflates out of all proportion to its compressed size without giving a reason.
    if (code == QNetworkReply::UnknownContentError && message.trimmed().endsWith(u':'))
        message = message.trimmed() +
                  QStringLiteral(" the compressed answer expands out of all proportion to its size and was refused");
    if (code == QNetworkReply::SslHandshakeFailedError)
        return failure(HttpClientErrorKind::badCertificate, message, !answered);
    if (code > QNetworkReply::NoError && code < QNetworkReply::ContentAccessDenied)
        return failure(HttpClientErrorKind::connectionError, message, !answered);
    return failure(HttpClientErrorKind::unknown, message, !answered);
}

QString timeoutMessage(const char* phase, Millis timeout) {
    return QString::fromLatin1(phase) + QStringLiteral(" took longer than ") + QString::number(timeout.count()) +
           QStringLiteral(" ms");
}

HttpExchangeFailure tooLargeFailure(qint64 maxBytes) {
    return HttpExchangeFailure{
        HttpClientError(HttpClientErrorKind::unknown, QStringLiteral("the answer is larger than ") +
                                                          QString::number(maxBytes) + QStringLiteral(" bytes")),
        true, false};
}

// The file a download goes to: written under a temporary name of its own and renamed over the target only when
// complete, so a failed or cancelled download leaves an earlier file as it was.
class DownloadFile final {
public:
    explicit DownloadFile(QString path)
        : m_file(std::move(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner) {}

    bool write(const QByteArray& bytes) { return open() && m_file.write(bytes); }
    bool commit() { return open() && m_file.commit(); }
    QString errorMessage() const {
        return QStringLiteral("cannot write the download to ") + m_file.fileName() + QStringLiteral(": ") +
               m_file.errorString();
    }

private:
    bool open() {
        if (m_file.isOpen())
            return true;
        QDir().mkpath(QFileInfo(m_file.fileName()).absolutePath());
        return m_file.open();
    }

    AtomicFile m_file;
};

// Where a 2xx body goes as it arrives: the download's file, or memory. Either stops at its cap.
class BodySink final {
public:
    BodySink(DownloadFile* file, qint64 maxBytes)
        : m_file(file)
        , m_maxBytes(maxBytes) {}

    std::optional<HttpExchangeFailure> take(const QByteArray& bytes) {
        m_received += bytes.size();
        if (m_received > m_maxBytes)
            return tooLargeFailure(m_maxBytes);
        if (!m_file) {
            m_body += bytes;
            return std::nullopt;
        }
        if (!m_file->write(bytes))
            return failure(HttpClientErrorKind::unknown, m_file->errorMessage());
        return std::nullopt;
    }
    QByteArray takeBody() { return std::exchange(m_body, {}); }

private:
    DownloadFile* m_file;
    qint64 m_maxBytes;
    qint64 m_received = 0;
    QByteArray m_body;
};

struct Hop {
    std::optional<HttpExchangeFailure> failure;
    // 0 when no HTTP answer arrived.
    int status = 0;
    QByteArray reason;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

QNetworkRequest makeRequest(const QUrl& url, const HttpRequestSpec& spec, bool withAuthorization) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (!spec.userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, spec.userAgent);
    if (withAuthorization && !spec.authorization.isEmpty())
        request.setRawHeader("authorization", spec.authorization);
    return request;
}

QCoro::Task<Hop> sendHop(QNetworkAccessManager& manager, QNetworkRequest request, Millis timeout,
                         const CancelToken& cancelToken, DownloadFile* file, qint64 maxBytes) {
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(manager.get(request));
    reply->setReadBufferSize(kReadBufferBytes);
    BodySink sink(file, maxBytes);
    std::optional<HttpExchangeFailure> abortReason;
    const auto abortWith = [&](HttpExchangeFailure reason) {
        if (abortReason)
            return;
        abortReason = std::move(reason);
        reply->abort();
    };
    const auto status = [&] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute); };

    Scheduler& scheduler = Scheduler::current();
    Timer connectTimer = scheduler.schedule(timeout, [&] {
        abortWith(failure(HttpClientErrorKind::connectionTimeout, timeoutMessage("connecting", timeout)));
    });
    Timer receiveTimer;
    const auto answerMoved = [&] {
        connectTimer.cancel();
        receiveTimer = scheduler.schedule(timeout, [&] {
            abortWith(failure(HttpClientErrorKind::receiveTimeout, timeoutMessage("receiving", timeout)));
        });
    };

    QObject context;
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &context, answerMoved);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &context, answerMoved);
    // Read through one buffer: a fresh megabyte for every read cost the UI thread its page faults.
    QByteArray slice(kReadSliceBytes, Qt::Uninitialized);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &context, [&] {
        answerMoved();
        while (!abortReason) {
            const qint64 count = reply->read(slice.data(), slice.size());
            if (count <= 0)
                return;
            // The body of a redirect or an error is never used.
            if (!isSuccess(status().toInt()))
                continue;
            if (auto refused = sink.take(QByteArray::fromRawData(slice.constData(), count)))
                abortWith(std::move(*refused));
        }
    });
    auto finished = std::make_shared<Completion<void>>();
    // Queued to the application object, so neither the reply nor `context` is destroyed inside its own signal or
    // event.
    QObject::connect(
        reply.get(), &QNetworkReply::finished, QCoreApplication::instance(), [finished] { finished->complete(); },
        Qt::QueuedConnection);
    const auto registration = cancelToken.onCancel([&] { abortWith(HttpExchange::cancelled()); });

    co_await finished->wait();
    connectTimer.cancel();
    receiveTimer.cancel();

    Hop hop;
    const QVariant answered = status();
    if (answered.isValid()) {
        hop.status = answered.toInt();
        hop.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        hop.headers = reply->rawHeaderPairs();
    }
    if (abortReason) {
        abortReason->noAnswer = !answered.isValid() && abortReason->error.kind() != HttpClientErrorKind::cancel;
        hop.failure = abortReason;
    } else if (!answered.isValid() || (isSuccess(hop.status) && reply->error() != QNetworkReply::NoError)) {
        hop.failure = networkFailure(*reply, answered.isValid());
    } else if (isSuccess(hop.status)) {
        hop.failure = sink.take(reply->readAll());
        hop.body = sink.takeBody();
    }
    co_return hop;
}

} // namespace

bool HttpExchange::isFetchable(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

HttpExchangeFailure HttpExchange::refusedLink(const QUrl& url) {
    const QString scheme = url.scheme();
    const QString message = url.isValid() && !scheme.isEmpty() && scheme != u"http" && scheme != u"https"
                                ? QStringLiteral("only http and https links can be fetched, not ") + scheme
                                : QStringLiteral("not a valid http or https link");
    return HttpExchangeFailure{HttpClientError(HttpClientErrorKind::unknown, message), true, false};
}

HttpExchangeFailure HttpExchange::cancelled() {
    return failure(HttpClientErrorKind::cancel, QStringLiteral("the request was cancelled"));
}

QCoro::Task<HttpExchangeResult> HttpExchange::run(QNetworkAccessManager& manager, HttpRequestSpec request,
                                                  Millis timeout, CancelToken cancelToken) {
    // Shared with the pool thread that commits it.
    std::shared_ptr<DownloadFile> file;
    if (!request.downloadPath.isEmpty())
        file = std::make_shared<DownloadFile>(request.downloadPath);
    const qint64 maxBytes = request.maxBytes.value_or(HttpExchange::maxBodyBytes);
    QUrl url = request.url;
    for (int redirects = 0;; ++redirects) {
        if (cancelToken.isCancelled())
            co_return std::unexpected(cancelled());
        Hop hop = co_await sendHop(manager, makeRequest(url, request, isSameOrigin(url, request.url)), timeout,
                                   cancelToken, file.get(), maxBytes);
        if (hop.failure)
            co_return std::unexpected(std::move(*hop.failure));

        const QByteArray location = [&] {
            for (const auto& [name, value] : hop.headers) {
                if (name.compare("location", Qt::CaseInsensitive) == 0)
                    return value;
            }
            return QByteArray();
        }();
        if (isRedirect(hop.status) && !location.isEmpty()) {
            if (redirects == kMaxRedirects)
                co_return std::unexpected(failure(HttpClientErrorKind::unknown, QStringLiteral("too many redirects")));
            QUrl next = url.resolved(QUrl(QString::fromUtf8(location), QUrl::TolerantMode));
            if (!isFetchable(next))
                co_return std::unexpected(refusedLink(next));
            next.setUserInfo(QString());
            url = next;
            continue;
        }

        if (!isSuccess(hop.status)) {
            QString message = QStringLiteral("HTTP ") + QString::number(hop.status);
            if (!hop.reason.isEmpty())
                message += u' ' + QString::fromUtf8(hop.reason);
            co_return std::unexpected(failure(HttpClientErrorKind::badResponse, message, false, hop.status));
        }

        HttpResponse response{hop.status, url, std::move(hop.headers), {}, std::nullopt};
        if (file) {
            // Flushing a large body to disk can take long on a busy disk, so not on the UI thread.
            std::function<bool()> commit = [file] { return file->commit(); };
            if (!co_await onIoThread(std::move(commit)))
                co_return std::unexpected(failure(HttpClientErrorKind::unknown, file->errorMessage()));
            co_return response;
        }
        response.body = std::move(hop.body);
        if (isJsonContent(response.header("content-type")) && !response.body.isEmpty()) {
            auto json = parseBoundedJson(
                std::string_view(response.body.constData(), static_cast<std::size_t>(response.body.size())));
            if (!json)
                co_return std::unexpected(HttpExchangeFailure{
                    HttpClientError(HttpClientErrorKind::unknown, QStringLiteral("the answer is not valid JSON")), true,
                    false});
            response.json = std::move(*json);
        }
        co_return response;
    }
}

} // namespace zelno
