/*
 * Decides which start runs the app and carries one-line requests between starts. claim() takes the
 * lock and opens the socket; a start that fails to claim calls handOver(), which sends a line
 * built by showRequest() or linkRequest() and waits for the acknowledgement. On the running side
 * accept() passes connections to serve(), which answers a complete line and then emits the signal
 * that matches it.
 */
#include "app/deep_links/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

namespace zelno {

namespace {

const QByteArray showWord = QByteArrayLiteral("show");
const QByteArray linkWord = QByteArrayLiteral("link ");
const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent)
    , m_socketPath(QDir(folder).filePath(name + QStringLiteral(".socket")))
    , m_lock(QDir(folder).filePath(name + QStringLiteral(".lock"))) {
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

QByteArray SingleInstance::showRequest() {
    return showWord + '\n';
}

QByteArray SingleInstance::linkRequest(const QString& link) {
    // A newline ends a request, so line breaks inside the link are percent-encoded: a link "a",
    // newline, "b" travels as "link a%0Ab".
    QByteArray line = link.toUtf8();
    line.replace('\n', "%0A");
    line.replace('\r', "%0D");
    return linkWord + line + '\n';
}

bool SingleInstance::claim() {
    QDir().mkpath(QFileInfo(m_socketPath).absolutePath());
    // Must come before removeServer(), which would otherwise delete the socket of a start that is
    // still running.
    if (!m_lock.tryLock())
        return false;
    // Left behind by a start that ended without cleaning up.
    QLocalServer::removeServer(m_socketPath);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_socketPath);
    return true;
}

bool SingleInstance::handOver(const QByteArray& request, Millis limit) {
    // One deadline covers connecting, writing and reading, so each wait gets only the time the
    // earlier ones left.
    const QDeadlineTimer deadline(limit.count());
    QLocalSocket socket;
    // The running start may not be listening yet.
    while (true) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 0))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 0))))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 0))))
            return false;
        answer += socket.readAll();
    }
    return answer == acknowledgement;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (m_connections.size() >= maximumConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket) {
    m_connections.emplace(socket, Scheduler::current().schedule(requestTimeLimit, [socket] {
        socket->abort();
        socket->deleteLater();
    }));
    // The entry goes when the socket is destroyed, not when it disconnects, so a closing
    // connection counts towards maximumConnections until its deferred deletion has run.
    connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.erase(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->property("answered").toBool())
            return;
        // Peeking leaves an incomplete line in the buffer for the next readyRead. The extra byte
        // makes room for the newline after a line of exactly 65536 bytes.
        const QByteArray received = socket->peek(maximumRequestSize + 1);
        const qsizetype end = received.indexOf('\n');
        if (end < 0) {
            if (received.size() > maximumRequestSize)
                socket->abort();
            return;
        }
        const QByteArray line = received.left(end);
        socket->setProperty("answered", true);
        // Any complete line is acknowledged, even one that matches neither word and emits nothing.
        socket->write(acknowledgement);
        socket->disconnectFromServer();
        if (line == showWord)
            emit showRequested();
        else if (line.startsWith(linkWord))
            emit linkReceived(QString::fromUtf8(line.mid(linkWord.size())));
    });
}

} // namespace zelno

#include "moc_single_instance.cpp"
