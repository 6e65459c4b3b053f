#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <chrono>
#include <optional>

namespace zelno {

// The user who owns a socket listening for TCP connections to 127.0.0.1:`port`, from the kernel's socket tables
// (/proc/net/tcp and tcp6): a listener on the loopback address or on any address, IPv4 or IPv6 (also in the
// IPv4-mapped forms), takes those connections. When several do, another user's comes first. None when nothing
// listens there or the tables cannot be read.
std::optional<uint> loopbackListenerOwner(quint16 port);

// The owners of every such listener in the text of one table in the kernel's format; `ipv6` for the tcp6 table.
QList<uint> loopbackListenerOwnersIn(const QByteArray& table, quint16 port, bool ipv6);
// The first of them.
std::optional<uint> loopbackListenerOwnerIn(const QByteArray& table, quint16 port, bool ipv6);

// The user who owns the server end of a connection to 127.0.0.1:`port`, once that server has answered the opening of
// an HTTP/2 connection: whatever address form it listens on, the kernel names the program that accepted. None when
// nothing answered within `limit`.
std::optional<uint> loopbackServerOwner(quint16 port, std::chrono::milliseconds limit);

// The owner of the row whose local end is `local` and remote end `remote` (both in the table's own text form).
std::optional<uint> socketOwnerIn(const QByteArray& table, const QByteArray& local, const QByteArray& remote);

} // namespace zelno
