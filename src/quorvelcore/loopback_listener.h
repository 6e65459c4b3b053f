#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace zelno {

// The user who owns the socket listening for TCP connections to 127.0.0.1:`port`, from the kernel's socket tables
// (/proc/net/tcp and tcp6): a listener on the loopback address, on any address, or on the IPv6 any address takes
// those connections. None when nothing listens there or the tables cannot be read.
std::optional<uint> loopbackListenerOwner(quint16 port);

// The same, from the text of one table in the kernel's format; `ipv6` for the tcp6 table.
std::optional<uint> loopbackListenerOwnerIn(const QByteArray& table, quint16 port, bool ipv6);

} // namespace zelno
