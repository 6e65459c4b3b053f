#pragma once

#include <QtGlobal>
#include <chrono>
#include <optional>

namespace zelno {

// The user who owns the socket listening for TCP connections to 127.0.0.1:`port`, as the kernel's socket diagnostics
// name it: the listener the kernel hands such a connection to, on the loopback address or on any address, IPv4 or
// IPv6 (also in the IPv4-mapped forms). None when nothing listens there or the kernel cannot be asked.
std::optional<uint> loopbackListenerOwner(quint16 port);

// The user who owns the server end of a connection to 127.0.0.1:`port`, once that server has answered the opening of
// an HTTP/2 connection: whatever address form it listens on, the kernel names the program that accepted. None when
// nothing answered within `limit`.
std::optional<uint> loopbackServerOwner(quint16 port, std::chrono::milliseconds limit);

} // namespace zelno
