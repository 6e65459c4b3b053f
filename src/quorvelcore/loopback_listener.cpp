#include "quorvelcore/loopback_listener.h"

#include <QFile>
#include <QtEndian>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelno {

namespace {

// A socket in the listening state, in the tables' hexadecimal.
constexpr QByteArrayView kListening = "0A";

// The kernel prints each 32-bit word of an address as the number its bytes, in network order, make in memory.
QByteArray addressText(quint32 word) {
    return QByteArray::number(qToBigEndian(word), 16).rightJustified(8, '0').toUpper();
}

QByteArray portText(quint16 port) {
    return QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
}

// An IPv4 address as tcp6 prints it when a dual-stack socket holds it: ::ffff:a.b.c.d.
QByteArray mappedText(quint32 word) {
    const QByteArray zero = addressText(0);
    return zero + zero + addressText(0x0000FFFF) + addressText(word);
}

bool takesLoopback(const QByteArray& address, bool ipv6) {
    const QByteArray any = addressText(0);
    const QByteArray loopback = addressText(0x7F000001);
    if (!ipv6)
        return address == loopback || address == any;
    // "::", "::ffff:127.0.0.1" and "::ffff:0.0.0.0".
    return address == any + any + any + any || address == mappedText(0x7F000001) || address == mappedText(0);
}

// sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
QList<QList<QByteArray>> rowsOf(const QByteArray& table) {
    QList<QList<QByteArray>> rows;
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        auto fields = lines[i].simplified().split(' ');
        if (fields.size() >= 8)
            rows.append(std::move(fields));
    }
    return rows;
}

std::optional<uint> uidOf(const QList<QByteArray>& row) {
    bool ok = false;
    const uint uid = row[7].toUInt(&ok);
    return ok ? std::optional(uid) : std::nullopt;
}

QByteArray readTable(bool ipv6) {
    QFile table(ipv6 ? QStringLiteral("/proc/net/tcp6") : QStringLiteral("/proc/net/tcp"));
    return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
}

// The HTTP/2 client preface and an empty SETTINGS frame: a gRPC server answers it with its own settings.
constexpr char kHttp2Opening[] = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n\x00\x00\x00\x04\x00\x00\x00\x00\x00";

bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, int(left.count()));
        if (ready > 0)
            return (watched.revents & events) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

QList<uint> loopbackListenerOwnersIn(const QByteArray& table, quint16 port, bool ipv6) {
    const QByteArray wanted = portText(port);
    QList<uint> owners;
    for (const auto& row : rowsOf(table)) {
        if (row[3] != kListening)
            continue;
        const qsizetype colon = row[1].lastIndexOf(':');
        if (colon < 0 || row[1].mid(colon + 1) != wanted || !takesLoopback(row[1].left(colon), ipv6))
            continue;
        if (const auto uid = uidOf(row))
            owners.append(*uid);
    }
    return owners;
}

std::optional<uint> loopbackListenerOwnerIn(const QByteArray& table, quint16 port, bool ipv6) {
    const auto owners = loopbackListenerOwnersIn(table, port, ipv6);
    return owners.isEmpty() ? std::nullopt : std::optional(owners.first());
}

std::optional<uint> loopbackListenerOwner(quint16 port) {
    std::optional<uint> owner;
    for (const bool ipv6 : {false, true}) {
        for (const uint uid : loopbackListenerOwnersIn(readTable(ipv6), port, ipv6)) {
            if (uid != ::geteuid())
                return uid;
            owner = uid;
        }
    }
    return owner;
}

std::optional<uint> socketOwnerIn(const QByteArray& table, const QByteArray& local, const QByteArray& remote) {
    for (const auto& row : rowsOf(table)) {
        if (row[1] == local && row[2] == remote)
            return uidOf(row);
    }
    return std::nullopt;
}

std::optional<uint> loopbackServerOwner(quint16 port, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    std::optional<uint> owner;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in client{};
    socklen_t length = sizeof(client);
    const bool connecting =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) == 0 || errno == EINPROGRESS;
    int error = 0;
    socklen_t errorLength = sizeof(error);
    if (connecting && waitFor(fd, POLLOUT, deadline) &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error == 0 &&
        ::send(fd, kHttp2Opening, sizeof(kHttp2Opening) - 1, MSG_NOSIGNAL) == ssize_t(sizeof(kHttp2Opening) - 1) &&
        waitFor(fd, POLLIN, deadline) && ::getsockname(fd, reinterpret_cast<sockaddr*>(&client), &length) == 0) {
        // Bytes came back, so a program accepted the connection: its end of it now carries its owner.
        const quint32 clientWord = qFromBigEndian(client.sin_addr.s_addr);
        const QByteArray serverPort = ':' + portText(port);
        const QByteArray clientPort = ':' + portText(ntohs(client.sin_port));
        owner =
            socketOwnerIn(readTable(false), addressText(0x7F000001) + serverPort, addressText(clientWord) + clientPort);
        if (!owner) {
            owner = socketOwnerIn(readTable(true), mappedText(0x7F000001) + serverPort,
                                  mappedText(clientWord) + clientPort);
        }
    }
    ::close(fd);
    return owner;
}

} // namespace zelno
