#include "quorvelcore/loopback_listener.h"

#include <QFile>
#include <QtEndian>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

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
struct Row {
    QByteArrayView local;
    QByteArrayView remote;
    QByteArrayView state;
    QByteArrayView uid;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

std::optional<Row> rowOf(QByteArrayView line) {
    std::array<QByteArrayView, 8> fields;
    qsizetype at = 0;
    for (auto& field : fields) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        const qsizetype start = at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
        if (at == start)
            return std::nullopt;
        field = line.sliced(start, at - start);
    }
    return Row{fields[1], fields[2], fields[3], fields[7]};
}

std::optional<uint> uidOf(const Row& row) {
    bool ok = false;
    const uint uid = row.uid.toUInt(&ok);
    return ok ? std::optional(uid) : std::nullopt;
}

// Hands each row of a table's text, after the line naming the columns, to `visit` until it returns false.
template <typename Visit> void forEachRow(QByteArrayView table, Visit&& visit) {
    qsizetype at = table.indexOf('\n');
    while (at >= 0 && at < table.size()) {
        qsizetype end = table.indexOf('\n', at + 1);
        if (end < 0)
            end = table.size();
        if (const auto row = rowOf(table.sliced(at + 1, end - at - 1)); row && !visit(*row))
            return;
        at = end;
    }
}

// The same over the kernel's table, read a line at a time: on a busy machine it lists thousands of sockets, megabytes
// of text that a start would otherwise hold at once and split into a string per field.
template <typename Visit> void forEachRowOf(bool ipv6, Visit&& visit) {
    QFile table(ipv6 ? QStringLiteral("/proc/net/tcp6") : QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return;
    // Rows are under 200 bytes; a longer line, which the kernel never writes, would be taken in pieces that match
    // nothing.
    std::array<char, 512> line;
    bool header = true;
    for (;;) {
        const qint64 length = table.readLine(line.data(), qint64(line.size()));
        if (length <= 0)
            return;
        if (std::exchange(header, false))
            continue;
        if (const auto row = rowOf(QByteArrayView(line.data(), length)); row && !visit(*row))
            return;
    }
}

// Whether `row` listens for connections to 127.0.0.1 on the port `wanted` names, in the table's text.
bool listensForLoopback(const Row& row, QByteArrayView wanted, bool ipv6) {
    if (row.state != kListening)
        return false;
    const qsizetype colon = row.local.lastIndexOf(':');
    return colon >= 0 && row.local.sliced(colon + 1) == wanted &&
           takesLoopback(row.local.first(colon).toByteArray(), ipv6);
}

// Whether `row` is the connection from `local` to `remote`, both in the table's text form, and then its owner.
std::optional<std::optional<uint>> connectionOwner(const Row& row, QByteArrayView local, QByteArrayView remote) {
    if (row.local != local || row.remote != remote)
        return std::nullopt;
    return uidOf(row);
}

std::optional<uint> socketOwner(const QByteArray& local, const QByteArray& remote, bool ipv6) {
    std::optional<std::optional<uint>> found;
    forEachRowOf(ipv6, [&](const Row& row) {
        found = connectionOwner(row, local, remote);
        return !found;
    });
    return found.value_or(std::nullopt);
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
    forEachRow(table, [&](const Row& row) {
        if (listensForLoopback(row, wanted, ipv6)) {
            if (const auto uid = uidOf(row))
                owners.append(*uid);
        }
        return true;
    });
    return owners;
}

std::optional<uint> loopbackListenerOwnerIn(const QByteArray& table, quint16 port, bool ipv6) {
    const auto owners = loopbackListenerOwnersIn(table, port, ipv6);
    return owners.isEmpty() ? std::nullopt : std::optional(owners.first());
}

std::optional<uint> loopbackListenerOwner(quint16 port) {
    const QByteArray wanted = portText(port);
    std::optional<uint> owner;
    for (const bool ipv6 : {false, true}) {
        forEachRowOf(ipv6, [&](const Row& row) {
            const auto uid = listensForLoopback(row, wanted, ipv6) ? uidOf(row) : std::nullopt;
            if (uid)
                owner = uid;
            // Another user's listener decides.
            return !uid || *uid == ::geteuid();
        });
        if (owner && *owner != ::geteuid())
            return owner;
    }
    return owner;
}

std::optional<uint> socketOwnerIn(const QByteArray& table, const QByteArray& local, const QByteArray& remote) {
    std::optional<std::optional<uint>> found;
    forEachRow(table, [&](const Row& row) {
        found = connectionOwner(row, local, remote);
        return !found;
    });
    return found.value_or(std::nullopt);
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
        owner = socketOwner(addressText(0x7F000001) + serverPort, addressText(clientWord) + clientPort, false);
        if (!owner)
            owner = socketOwner(mappedText(0x7F000001) + serverPort, mappedText(clientWord) + clientPort, true);
    }
    ::close(fd);
    return owner;
}

} // namespace zelno
