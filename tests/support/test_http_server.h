#pragma once

#include "state/scheduler.h"

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <chrono>
#include <functional>
#include <utility>

namespace zelno::test {

// A small HTTP/1.1 server on 127.0.0.1 that records every request and answers from a script. Serves as an origin
// server and, since it records absolute request targets as they come, as a local proxy.
class TestHttpServer final {
public:
    struct Request {
        QByteArray method;
        // "/sub?x=1", or "http://host:port/sub?x=1" when the server is used as a proxy.
        QByteArray target;
        // Names as sent, in order.
        QList<std::pair<QByteArray, QByteArray>> headers = {};
        // Virtual time of arrival.
        SteadyTime at;

        // The values of the headers whose name is exactly `name`.
        QList<QByteArray> values(const QByteArray& name) const;
        // Whether a header of that name, in any case, was sent.
        bool has(const QByteArray& name) const;
    };

    struct Answer {
        enum class Kind { respond, close, silent };

        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers = {};
        QByteArray body = {};
        // close: drops the connection without an answer; silent: keeps it open and never answers.
        Kind kind = Kind::respond;
        // Real time before the answer goes out: a slow server.
        std::chrono::milliseconds delay{0};
    };

    TestHttpServer();

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by `rest`.
    QString url(const QString& rest) const;

    // Answers the n-th request with the n-th answer; the last one repeats.
    void answer(QList<Answer> answers) { m_script = std::move(answers); }
    void answerWith(std::function<Answer(const Request&)> handler) { m_handler = std::move(handler); }

    const QList<Request>& requests() const { return m_requests; }

private:
    void accept();
    Answer answerFor(const Request& request);

    QTcpServer m_server;
    QList<Answer> m_script{Answer{}};
    std::function<Answer(const Request&)> m_handler;
    QList<Request> m_requests;
};

} // namespace zelno::test
