// Serves one subscription on 127.0.0.1 for the benchmarks, from a process of its own so that neither its memory nor
// its work counts against the app's: "subscription_server links <count>" serves that many share links, one per line;
// "subscription_server bytes <count>" that many bytes of "a". Prints the port, then serves until its input closes.

#include "test_http_server.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: subscription_server links|bytes <count>\n");
        return 2;
    }
    const qint64 count = args[2].toLongLong();
    const QByteArray body = args[1] == u"links" ? shareLinks(count) : QByteArray(qsizetype(count), 'a');
    zelno::test::TestHttpServer server;
    server.answer({zelno::test::TestHttpServer::Answer{200, {{"profile-title", "Bench"}}, body}});
    std::printf("%d\n", int(server.port()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            QCoreApplication::quit();
    });
    return app.exec();
}
