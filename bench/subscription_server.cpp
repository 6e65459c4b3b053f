// Serves one subscription on 127.0.0.1 for the benchmarks, from a process of its own so that neither its memory nor
// its work counts against the app's: "subscription_server links <count>" serves that many share links, one per line;
// "subscription_server linebytes <count>" share links up to that many bytes; "subscription_server gzip <count>" the
// same, gzip-compressed with "Content-Encoding: gzip"; "subscription_server bytes <count>" that many bytes of "a";
// "subscription_server fanout <count>" that many lines that each link a 15 MB body; "subscription_server endless 0" a
// chunked body without end. Prints the port, then serves until its input closes.

#include "test_http_server.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>
#include <unistd.h>
#include <zlib.h>

namespace {

// `count` share links, one per line, about 110 bytes each.
QByteArray shareLinks(qint64 count) {
    QByteArray body;
    body.reserve(qsizetype(count) * 112);
    for (qint64 i = 0; i < count; ++i)
        body += "vless://0b8a8c6e-9f1d-4c2a-8e0f-" + QByteArray::number(100000000000LL + i) + "@node-" +
                QByteArray::number(i) + ".example.net:443?security=tls&type=ws#Node%20" + QByteArray::number(i) + "\n";
    return body;
}

// Share links, whole lines only, up to `bytes`.
QByteArray shareLinksOf(qint64 bytes) {
    QByteArray body = shareLinks(bytes / 100);
    body.truncate(body.lastIndexOf('\n', qsizetype(bytes) - 1) + 1);
    return body;
}

// `body` as a gzip stream.
QByteArray gzipped(const QByteArray& body) {
    z_stream stream{};
    // 15 bits of window and 16 for the gzip wrapper instead of zlib's.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(body.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

constexpr qsizetype kFanoutBodyBytes = 15 * 1000 * 1000;

// Answers every request with a chunked body of "a" that never ends, written as fast as the reader takes it.
class EndlessServer final {
public:
    EndlessServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n") || socket->property("answering").toBool())
                        return;
                    socket->setProperty("answering", true);
                    socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                    writeChunk(socket);
                });
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                    if (socket->bytesToWrite() < 1024 * 1024)
                        writeChunk(socket);
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    static void writeChunk(QTcpSocket* socket) {
        static const QByteArray chunk =
            QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'a') + "\r\n";
        socket->write(chunk);
    }

    QTcpServer m_server;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: subscription_server links|linebytes|gzip|bytes|fanout|endless <count>\n");
        return 2;
    }
    const qint64 count = args[2].toLongLong();
    using Answer = zelno::test::TestHttpServer::Answer;
    zelno::test::TestHttpServer server;
    EndlessServer endless;
    if (args[1] == u"fanout") {
        const QByteArray body(kFanoutBodyBytes, 'a');
        QByteArray lines;
        for (qint64 i = 0; i < count; ++i)
            lines += server.url(QStringLiteral("/body/") + QString::number(i)).toUtf8() + '\n';
        server.answerWith([body, lines](const zelno::test::TestHttpServer::Request& request) {
            return Answer{200, {}, request.target.startsWith("/body/") ? body : lines};
        });
    } else if (args[1] == u"linebytes" || args[1] == u"gzip") {
        const QByteArray lines = shareLinksOf(count);
        QList<std::pair<QByteArray, QByteArray>> headers{{"profile-title", "Bench"}};
        if (args[1] == u"gzip")
            headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
        server.answer({Answer{200, headers, args[1] == u"gzip" ? gzipped(lines) : lines}});
    } else {
        const QByteArray body = args[1] == u"links" ? shareLinks(count) : QByteArray(qsizetype(count), 'a');
        server.answer({Answer{200, {{"profile-title", "Bench"}}, body}});
    }
    std::printf("%d\n", int(args[1] == u"endless" ? endless.port() : server.port()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            QCoreApplication::quit();
    });
    return app.exec();
}
