#include "core/http_client/app_http_client.h"
#include "core/http_client/http_client_provider.h"
#include "core/http_client/http_exchange.h"
#include "core/logger/log_root.h"
#include "core/logger/logger_controller.h"
#include "qstring_printer.h"
#include "test_http_server.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zelno;
using zelno::test::TestHttpServer;
using Answer = TestHttpServer::Answer;

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

namespace {

const QString kUserAgent = QStringLiteral("ZelnoTest/1.0 (linux)");

class RecordingPrinter final : public LogPrinter {
public:
    void onLog(const LogRecord& record) override { records.push_back(record); }
    std::vector<LogRecord> records;
};

// Runs the event loop and moves virtual time forward in small steps until `done` holds.
void driveUntil(VirtualScheduler& time, const std::function<bool()>& done, Millis step = 5ms) {
    QElapsedTimer real;
    real.start();
    while (!done()) {
        if (real.elapsed() > 20000)
            throw std::runtime_error("gave up waiting");
        // Let real socket traffic settle before virtual time moves on, so a loaded machine does not skew waits.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QThread::usleep(200);
        }
        time.advance(step);
    }
}

// Starts `task` and drives it to its end.
template <typename T> class Driven {
public:
    explicit Driven(QCoro::Task<T> task)
        : m_outcome(std::make_shared<std::optional<T>>()) {
        [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
            out->emplace(co_await std::move(inner));
        }(std::move(task), m_outcome);
    }
    bool isDone() const { return m_outcome->has_value(); }
    T finish(VirtualScheduler& time, Millis step = 5ms) {
        driveUntil(
            time, [this] { return isDone(); }, step);
        return std::move(**m_outcome);
    }

private:
    std::shared_ptr<std::optional<T>> m_outcome;
};

Answer respond(int status, QByteArray body = {}, QList<std::pair<QByteArray, QByteArray>> headers = {}) {
    return Answer{status, std::move(headers), std::move(body)};
}

Answer answerOfKind(Answer::Kind kind) {
    Answer answer;
    answer.kind = kind;
    return answer;
}

// `data` in the gzip format, from zlib's deflate stream as qCompress makes it.
QByteArray gzipOf(const QByteArray& data) {
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    const auto littleEndian = [](quint32 value) {
        QByteArray bytes;
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((value >> shift) & 0xff);
        return bytes;
    };
    // qCompress: a 4-byte length, zlib's 2-byte header, the deflate stream, a 4-byte checksum.
    const QByteArray deflated = qCompress(data, 9).mid(6).chopped(4);
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + deflated + littleEndian(crc) +
           littleEndian(static_cast<quint32>(data.size()));
}

quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

class HttpClientFixture : public testing::Test {
protected:
    HttpResult get(const QString& url, std::optional<QString> userAgent = std::nullopt) {
        return Driven(client.get(url, std::move(userAgent))).finish(time);
    }

    VirtualScheduler time;
    TestHttpServer server;
    AppHttpClient client{15s, kUserAgent};
};

// ---------------------------------------------------------------- headers

struct HeaderCase {
    const char* name;
    QString userInfo;
    std::optional<QString> userAgent;
    std::optional<QByteArray> authorization;
    QByteArray sentUserAgent;
};

class HttpClientHeaders : public HttpClientFixture, public testing::WithParamInterface<HeaderCase> {};

TEST_P(HttpClientHeaders, SendsTheUserAgentAndTheLinksOwnCredentials) {
    const auto& param = GetParam();
    const QString link = QStringLiteral("http://") + param.userInfo + QStringLiteral("127.0.0.1:") +
                         QString::number(server.port()) + QStringLiteral("/sub?token=1");

    ASSERT_TRUE(get(link, param.userAgent).has_value());

    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.target, "/sub?token=1");
    EXPECT_EQ(request.values("User-Agent"), QList<QByteArray>{param.sentUserAgent});
    if (param.authorization) {
        EXPECT_EQ(request.values("authorization"), QList<QByteArray>{*param.authorization});
    } else {
        EXPECT_FALSE(request.has("authorization"));
    }
}

INSTANTIATE_TEST_SUITE_P(Http, HttpClientHeaders,
                         testing::Values(HeaderCase{"NoUserInfo", "", std::nullopt, std::nullopt, kUserAgent.toUtf8()},
                                         HeaderCase{"UserInfoAsWritten", "user%40mail.com:p%3Ass@", std::nullopt,
                                                    QByteArray("Basic dXNlciU0MG1haWwuY29tOnAlM0Fzcw=="),
                                                    kUserAgent.toUtf8()},
                                         HeaderCase{"NonAsciiUserAsUtf8", u"\u00fcser@"_qs, std::nullopt,
                                                    QByteArray("Basic w7xzZXI="), kUserAgent.toUtf8()},
                                         HeaderCase{"RequestUserAgentReplacesDefault", "",
                                                    QStringLiteral("Browser/2.0"), std::nullopt, "Browser/2.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- bodies

struct BodyCase {
    const char* name;
    QByteArray contentType;
    QByteArray body;
    std::optional<nlohmann::json> json;
    bool fails;
};

class HttpClientBodies : public HttpClientFixture, public testing::WithParamInterface<BodyCase> {};

TEST_P(HttpClientBodies, DecodesJsonOnlyWhenDeclared) {
    server.answer({respond(200, GetParam().body, {{"Content-Type", GetParam().contentType}})});

    const auto result = get(server.url("/geoip/"));

    if (GetParam().fails) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind(), HttpClientErrorKind::unknown);
        EXPECT_EQ(server.requests().size(), 1) << "a body that cannot be read is not fetched again";
        return;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->statusCode, 200);
    EXPECT_EQ(result->body, GetParam().body);
    EXPECT_EQ(result->json, GetParam().json);
    EXPECT_EQ(result->header("content-type"), GetParam().contentType);
}

INSTANTIATE_TEST_SUITE_P(
    Http, HttpClientBodies,
    testing::Values(BodyCase{"Json", "application/json; charset=utf-8", R"({"country_code":"DE"})",
                             nlohmann::json{{"country_code", "DE"}}, false},
                    BodyCase{"JsonSuffix", "application/geo+json", "[1]", nlohmann::json::array({1}), false},
                    BodyCase{"Text", "text/plain", R"({"country_code":"DE"})", std::nullopt, false},
                    BodyCase{"EmptyJson", "application/json", "", std::nullopt, false},
                    BodyCase{"InvalidJson", "application/json", "{not json", std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct CapCase {
    const char* name;
    int status;
    qint64 bodyBytes;
    std::optional<QString> failure;
};

class HttpClientCaps : public HttpClientFixture, public testing::WithParamInterface<CapCase> {};

TEST_P(HttpClientCaps, ABodyInMemoryStopsAtItsCapAndAnErrorsBodyIsDropped) {
    server.answer({respond(GetParam().status, QByteArray(GetParam().bodyBytes, 'x'))});

    const auto result = get(server.url("/big"));

    if (!GetParam().failure) {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->body.size(), GetParam().bodyBytes);
        return;
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), GetParam().failure);
    EXPECT_EQ(server.requests().size(), 1) << "a body over its cap is not fetched again";
}

INSTANTIATE_TEST_SUITE_P(Http, HttpClientCaps,
                         testing::Values(CapCase{"AtTheCap", 200, HttpExchange::maxBodyBytes, std::nullopt},
                                         CapCase{"OverTheCap", 200, HttpExchange::maxBodyBytes + 1,
                                                 QStringLiteral("the answer is larger than 16777216 bytes")},
                                         CapCase{"ErrorOverTheCap", 404, HttpExchange::maxBodyBytes + 1,
                                                 QStringLiteral("HTTP 404 Not Found")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientFixture, ACompressedAnswerThatExpandsOutOfAllProportionSaysSo) {
    const QByteArray lines = QByteArray("vless://a@b.example:1#x\n").repeated(4 * 1024 * 1024);
    const QByteArray bomb = gzipOf(lines);
    ASSERT_LT(bomb.size(), lines.size() / 100);
    server.answer({respond(200, bomb, {{"Content-Encoding", "gzip"}, {"Content-Type", "text/plain"}})});
    QTemporaryDir dir;

    const auto result =
        Driven(client.download(server.url("/sub"), dir.filePath("sub.txt"), CancelToken())).finish(time);

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(),
              QStringLiteral("Decompression failed: the compressed answer expands out of all proportion to its size "
                             "and was refused"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(HttpClientFixture, AnOrdinaryCompressedAnswerArrivesWhole) {
    QByteArray lines;
    for (int i = 0; lines.size() < 1024 * 1024; ++i)
        lines += "vless://id-" + QByteArray::number(i * 7919) + "@b.example:443#node-" + QByteArray::number(i) + '\n';
    server.answer({respond(200, gzipOf(lines), {{"Content-Encoding", "gzip"}})});
    QTemporaryDir dir;
    const QString path = dir.filePath("sub.txt");

    ASSERT_TRUE(Driven(client.download(server.url("/sub"), path, CancelToken())).finish(time).has_value());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), lines);
}

// ---------------------------------------------------------------- retries

struct RetryCase {
    const char* name;
    QList<int> statuses;
    qsizetype requests;
    std::optional<int> failedWith;
};

class HttpClientRetries : public HttpClientFixture, public testing::WithParamInterface<RetryCase> {};

TEST_P(HttpClientRetries, RetriesPassingFailuresAfterOneTwoAndThreeSeconds) {
    QList<Answer> answers;
    for (const int status : GetParam().statuses)
        answers << respond(status);
    server.answer(answers);

    const auto result = get(server.url("/sub"));

    ASSERT_EQ(server.requests().size(), GetParam().requests);
    if (GetParam().failedWith) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind(), HttpClientErrorKind::badResponse);
        EXPECT_EQ(result.error().statusCode(), GetParam().failedWith);
    } else {
        EXPECT_TRUE(result.has_value());
    }
    const std::array<Millis, 3> delays{1s, 2s, 3s};
    for (qsizetype i = 1; i < server.requests().size(); ++i) {
        const auto gap = std::chrono::duration_cast<Millis>(server.requests()[i].at - server.requests()[i - 1].at);
        EXPECT_GE(gap, delays[i - 1]) << "retry " << i;
        EXPECT_LT(gap, delays[i - 1] + 300ms) << "retry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Http, HttpClientRetries,
                         testing::Values(RetryCase{"NotFoundFailsAtOnce", {404}, 1, 404},
                                         RetryCase{"BadRequestFailsAtOnce", {400}, 1, 400},
                                         RetryCase{"UnavailableRetriedThreeTimes", {503}, 4, 503},
                                         RetryCase{"NetworkTimeoutRetriedThreeTimes", {599}, 4, 599},
                                         RetryCase{"SuccessAfterRetries", {503, 429, 200}, 3, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientFixture, SilentServerTimesOutAndIsRetried) {
    server.answer({answerOfKind(Answer::Kind::silent)});

    const auto result = Driven(client.get(server.url("/sub"))).finish(time, 50ms);

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), HttpClientErrorKind::receiveTimeout);
    ASSERT_EQ(server.requests().size(), 4);
    const auto firstWait = std::chrono::duration_cast<Millis>(server.requests()[1].at - server.requests()[0].at);
    // 15 s time-out plus the first 1 s wait. The server stamps arrivals in virtual time, which may have moved a
    // step or two on while the bytes crossed the socket on a busy machine.
    EXPECT_GE(firstWait, 16s - 200ms);
    EXPECT_LT(firstWait, 18s);
}

// ---------------------------------------------------------------- cancelling and downloads

TEST_F(HttpClientFixture, CancelDuringAWaitSendsNothingMore) {
    server.answer({respond(503)});
    QTemporaryDir dir;
    const CancelToken token;
    Driven download(client.download(server.url("/sub"), dir.filePath("sub.txt"), token));
    driveUntil(time, [&] { return !server.requests().isEmpty(); });
    const SteadyTime firstRequest = server.requests().first().at;
    driveUntil(time, [&] { return time.steadyNow() - firstRequest >= 500ms; });

    token.cancel();
    const SteadyTime cancelledAt = time.steadyNow();
    const auto result = download.finish(time);
    EXPECT_LT(time.steadyNow() - cancelledAt, 100ms) << "the wait ends at once";
    test::advanceWithEvents(time, 10s, 50ms);

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), HttpClientErrorKind::cancel);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("sub.txt")));
}

TEST_F(HttpClientFixture, CancelledDownloadInFlightIsNotRetriedAndKeepsTheOldFile) {
    server.answer({answerOfKind(Answer::Kind::silent)});
    QTemporaryDir dir;
    const QString path = dir.filePath("sub.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old profile");
    old.close();
    const CancelToken token;
    Driven download(client.download(server.url("/sub"), path, token));
    driveUntil(time, [&] { return !server.requests().isEmpty(); });

    token.cancel();
    const auto result = download.finish(time);
    test::advanceWithEvents(time, 20s, 50ms);

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), HttpClientErrorKind::cancel);
    EXPECT_EQ(server.requests().size(), 1);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old profile");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sub.txt"});
}

struct DownloadCase {
    const char* name;
    int status;
    bool replaced;
};

class HttpClientDownloads : public HttpClientFixture, public testing::WithParamInterface<DownloadCase> {};

TEST_P(HttpClientDownloads, ReplacesTheFileOnlyWithACompleteBody) {
    QByteArray body;
    for (int i = 0; body.size() < 3 * 1024 * 1024; ++i)
        body += QByteArray::number(i) + '\n';
    server.answer({respond(GetParam().status, body, {{"subscription-userinfo", "upload=1; download=2"}})});
    QTemporaryDir dir;
    const QString path = dir.filePath("configs/1.json");
    QDir().mkpath(dir.filePath("configs"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old profile");
    file.close();

    const auto result = Driven(client.download(server.url("/sub"), path, CancelToken())).finish(time);

    EXPECT_EQ(result.has_value(), GetParam().replaced);
    if (result) {
        EXPECT_TRUE(result->body.isEmpty()) << "a download is not kept in memory";
        EXPECT_EQ(result->header("Subscription-Userinfo"), "upload=1; download=2");
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), GetParam().replaced ? body : QByteArray("old profile"));
    EXPECT_EQ(QDir(dir.filePath("configs")).entryList(QDir::Files), QStringList{"1.json"});
}

INSTANTIATE_TEST_SUITE_P(Http, HttpClientDownloads,
                         testing::Values(DownloadCase{"Complete", 200, true}, DownloadCase{"ErrorStatus", 404, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientFixture, DownloadCreatesMissingFolders) {
    server.answer({respond(200, "profile")});
    QTemporaryDir dir;
    const QString path = dir.filePath("configs/new/2.json");

    ASSERT_TRUE(Driven(client.download(server.url("/sub"), path, CancelToken())).finish(time).has_value());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "profile");
}

// ---------------------------------------------------------------- routes

enum class ProxyState { unset, closed, answering, failing };

struct RouteCase {
    const char* name;
    ProxyState proxy;
    QByteArray body;
    qsizetype directRequests;
};

class HttpClientRoutes : public HttpClientFixture, public testing::WithParamInterface<RouteCase> {
protected:
    TestHttpServer proxy;
};

TEST_P(HttpClientRoutes, GoesThroughTheLocalProxyWhenItListensElseDirect) {
    server.answer({respond(200, "direct")});
    proxy.answer(
        {GetParam().proxy == ProxyState::failing ? answerOfKind(Answer::Kind::close) : respond(200, "proxied")});
    if (GetParam().proxy == ProxyState::closed)
        client.setProxyPort(closedPort());
    else if (GetParam().proxy != ProxyState::unset)
        client.setProxyPort(proxy.port());

    const auto result = get(server.url("/sub?token=1"));

    ASSERT_TRUE(result.has_value()) << textOf(result.error()).toStdString();
    EXPECT_EQ(result->body, GetParam().body);
    EXPECT_EQ(server.requests().size(), GetParam().directRequests);
    const bool proxyTried = GetParam().proxy == ProxyState::answering || GetParam().proxy == ProxyState::failing;
    EXPECT_EQ(proxy.requests().isEmpty(), !proxyTried);
    if (proxyTried) {
        EXPECT_EQ(proxy.requests().first().target, server.url("/sub?token=1").toUtf8());
    }
}

INSTANTIATE_TEST_SUITE_P(Http, HttpClientRoutes,
                         testing::Values(RouteCase{"PortNotSetGoesDirect", ProxyState::unset, "direct", 1},
                                         RouteCase{"ClosedPortGoesDirect", ProxyState::closed, "direct", 1},
                                         RouteCase{"OpenPortGoesThroughProxy", ProxyState::answering, "proxied", 0},
                                         RouteCase{"FailingProxyFallsBackToDirect", ProxyState::failing, "direct", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientFixture, FollowsTheMixedPortAsItChanges) {
    auto printer = std::make_shared<RecordingPrinter>();
    LogRoot::install(printer, LoggerLevel::All);
    TestHttpServer first;
    TestHttpServer second;
    first.answer({respond(200, "first")});
    second.answer({respond(200, "second")});

    client.setProxyPort(first.port());
    const auto before = get(server.url("/sub"));
    client.setProxyPort(second.port());
    const auto after = get(server.url("/sub"));
    LoggerController::preInit();

    ASSERT_TRUE(before.has_value() && after.has_value());
    EXPECT_EQ(before->body, "first");
    EXPECT_EQ(after->body, "second");
    ASSERT_GE(printer->records.size(), 2u);
    EXPECT_EQ(printer->records[0].loggerName, "AppHttpClient");
    EXPECT_EQ(printer->records[0].level, LoggerLevel::Debug);
    EXPECT_EQ(printer->records[0].message, "setting proxy port: [" + QString::number(first.port()) + "]");
    EXPECT_EQ(printer->records[1].message, "setting proxy port: [" + QString::number(second.port()) + "]");
}

// ---------------------------------------------------------------- links and redirects

struct RefusedCase {
    const char* name;
    QString link;
    QString message;
};

class HttpClientRefusedLinks : public HttpClientFixture, public testing::WithParamInterface<RefusedCase> {};

TEST_P(HttpClientRefusedLinks, FetchesOnlyHttpAndHttps) {
    const auto result = get(GetParam().link);

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), HttpClientErrorKind::unknown);
    EXPECT_EQ(result.error().message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Http, HttpClientRefusedLinks,
    testing::Values(RefusedCase{"Ftp", "ftp://example.com/sub", "only http and https links can be fetched, not ftp"},
                    RefusedCase{"File", "file:///etc/passwd", "only http and https links can be fetched, not file"},
                    RefusedCase{"Data", "data:text/plain,hi", "only http and https links can be fetched, not data"},
                    RefusedCase{"NotALink", "profile content", "not a valid http or https link"},
                    RefusedCase{"Empty", "", "not a valid http or https link"}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Target { sameOrigin, relative, otherOrigin, file };

struct RedirectCase {
    const char* name;
    Target target;
    bool authorized;
};

class HttpClientRedirects : public HttpClientFixture, public testing::WithParamInterface<RedirectCase> {
protected:
    TestHttpServer other;
};

TEST_P(HttpClientRedirects, KeepsCredentialsOnlyOnTheLinksOrigin) {
    const QByteArray location = [&]() -> QByteArray {
        switch (GetParam().target) {
        case Target::sameOrigin:
            return server.url("/final").toUtf8();
        case Target::relative:
            return "/final";
        case Target::otherOrigin:
            return other.url("/final").toUtf8();
        case Target::file:
            return "file:///etc/passwd";
        }
        return {};
    }();
    server.answerWith([&](const TestHttpServer::Request& request) {
        return request.target == "/start" ? respond(302, {}, {{"Location", location}}) : respond(200, "final");
    });
    other.answer({respond(200, "final")});
    const QString link = QStringLiteral("http://user:secret@127.0.0.1:") + QString::number(server.port()) + "/start";

    const auto result = get(link);

    if (GetParam().target == Target::file) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), "only http and https links can be fetched, not file");
        return;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->body, "final");
    const auto& finalRequest =
        GetParam().target == Target::otherOrigin ? other.requests().last() : server.requests().last();
    EXPECT_EQ(finalRequest.target, "/final");
    EXPECT_EQ(finalRequest.has("authorization"), GetParam().authorized);
    EXPECT_EQ(result->url.toString(),
              QString::fromUtf8(location.startsWith('/') ? server.url("/final").toUtf8() : location));
}

INSTANTIATE_TEST_SUITE_P(Http, HttpClientRedirects,
                         testing::Values(RedirectCase{"SameOrigin", Target::sameOrigin, true},
                                         RedirectCase{"Relative", Target::relative, true},
                                         RedirectCase{"OtherOrigin", Target::otherOrigin, false},
                                         RedirectCase{"FileRefused", Target::file, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- provider

TEST(HttpClientProvider, UsesTheAppsUserAgentAndNoProxyUntilTheMixedPortArrives) {
    ProviderContainer container({environmentProvider.overrideWithValue(Environment::dev)});
    const AppInfoEntity info = test::runTask(container.future(appInfoProvider));

    const auto client = container.read(httpClientProvider);

    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->userAgent(), info.userAgent());
    EXPECT_EQ(client->port(), 0);
    EXPECT_EQ(container.read(httpClientProvider), client);
}

} // namespace
