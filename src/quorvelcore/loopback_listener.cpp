#include "quorvelcore/loopback_listener.h"

#include <QFile>
#include <QList>
#include <QtEndian>

namespace zelno {

namespace {

// A socket in the listening state, in the tables' hexadecimal.
constexpr QByteArrayView kListening = "0A";

// The kernel prints each 32-bit word of an address as the number its bytes, in network order, make in memory.
QByteArray addressText(quint32 word) {
    return QByteArray::number(qToBigEndian(word), 16).rightJustified(8, '0').toUpper();
}

bool takesLoopback(const QByteArray& address, bool ipv6) {
    const QByteArray any = addressText(0);
    const QByteArray loopback = addressText(0x7F000001);
    if (!ipv6)
        return address == loopback || address == any;
    // "::" and "::ffff:127.0.0.1".
    return address == any + any + any + any || address == any + any + addressText(0x0000FFFF) + loopback;
}

} // namespace

std::optional<uint> loopbackListenerOwnerIn(const QByteArray& table, quint16 port, bool ipv6) {
    const QByteArray portText = QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        if (fields.size() < 8 || fields[3] != kListening)
            continue;
        const qsizetype colon = fields[1].lastIndexOf(':');
        if (colon < 0 || fields[1].mid(colon + 1) != portText || !takesLoopback(fields[1].left(colon), ipv6))
            continue;
        bool ok = false;
        const uint uid = fields[7].toUInt(&ok);
        if (ok)
            return uid;
    }
    return std::nullopt;
}

std::optional<uint> loopbackListenerOwner(quint16 port) {
    for (const bool ipv6 : {false, true}) {
        QFile table(ipv6 ? QStringLiteral("/proc/net/tcp6") : QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            continue;
        if (const auto owner = loopbackListenerOwnerIn(table.readAll(), port, ipv6))
            return owner;
    }
    return std::nullopt;
}

} // namespace zelno
