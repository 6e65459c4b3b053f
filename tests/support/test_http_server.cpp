/*
 * Serves HTTP on a loopback port from the event loop, which must run for anything to be answered.
 * Each connection carries one request: its head is collected, recorded in m_requests and passed to
 * answerFor, whose answer is sent at once or after a delay, withheld, or replaced by a dropped
 * connection.
 */
#include "test_http_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace zelno::test {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

// Names must match byte for byte here, while has ignores case.
QList<QByteArray> TestHttpServer::Request::values(const QByteArray& name) const {
    QList<QByteArray> found;
    for (const auto& [key, value] : headers) {
        if (key == name)
            found << value;
    }
    return found;
}

bool TestHttpServer::Request::has(const QByteArray& name) const {
    return std::ranges::any_of(
        headers, [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

TestHttpServer::TestHttpServer() {
    // With no port given, the system picks a free one.
    m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
}

QString TestHttpServer::url(const QString& rest) const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(port()) + rest;
}

TestHttpServer::Answer TestHttpServer::answerFor(const Request& request) {
    if (m_handler)
        return m_handler(request);
    // The request is already recorded, so the first one takes entry 0. The last entry repeats:
    // with two answers, the third request gets min(2, 1) = 1. Without a handler the script needs
    // at least one entry.
    return m_script.at(std::min<qsizetype>(m_requests.size() - 1, m_script.size() - 1));
}

void TestHttpServer::accept() {
    // Several connections may be waiting behind one signal.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Deletion is deferred, so a handler that aborts the socket can still return through it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (socket->property("answered").toBool())
                return;
            // A head may arrive in pieces; what came so far is kept on the socket until the blank
            // line is found.
            QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
            const auto headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0) {
                socket->setProperty("buffer", buffer);
                return;
            }
            // Set before answering, so later bytes, such as a request body, cannot cause a second
            // answer.
            socket->setProperty("answered", true);
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            Request request{requestLine.value(0), requestLine.value(1), {}, Scheduler::current().steadyNow()};
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // Trimming removes the carriage return that splitting at the newline leaves
                // behind.
                const QByteArray line = lines[i].trimmed();
                const auto colon = line.indexOf(':');
                request.headers.emplaceBack(line.left(colon), line.mid(colon + 1).trimmed());
            }
            m_requests << request;
            const Answer answer = answerFor(request);
            if (answer.kind == Answer::Kind::close) {
                socket->abort();
                return;
            }
            // The connection stays open, so the client waits until it gives up.
            if (answer.kind == Answer::Kind::silent)
                return;
            QByteArray response =
                "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
            for (const auto& [name, value] : answer.headers)
                response += name + ": " + value + "\r\n";
            response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
            const auto send = [socket, bytes = response + answer.body] {
                socket->write(bytes);
                socket->disconnectFromHost();
            };
            if (answer.delay.count() == 0)
                send();
            else
                QTimer::singleShot(answer.delay, socket, send); // gone with a socket the client closed meanwhile
        });
    }
}

} // namespace zelno::test
