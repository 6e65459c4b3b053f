#pragma once

#include <netinet/in.h>
#include <optional>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zelno::corelib {

// The user who owns the client end of a loopback TCP connection whose client is at `peer` and whose server end is at
// `local`, from the kernel's socket tables (/proc/net/tcp, and tcp6 for a client on a dual-stack socket). None when
// no such socket is there (the client already left) or the tables cannot be read.
std::optional<uid_t> loopbackPeerOwner(const sockaddr_in& peer, const sockaddr_in& local);

// The same, from the text of one table in the kernel's format; `ipv6` for the tcp6 table.
std::optional<uid_t> loopbackPeerOwnerIn(std::string_view table, const sockaddr_in& peer, const sockaddr_in& local,
                                         bool ipv6);

// The ends of one connection: its client's and its server's.
struct LoopbackConnection {
    sockaddr_in peer;
    sockaddr_in local;
};
// The owners of the client ends of many connections, reading each table once: a flood of connections costs one pass
// over the tables, not one per connection. Only an established client end counts: one that its program already
// closed no longer names that program's user.
std::vector<std::optional<uid_t>> loopbackPeerOwners(const std::vector<LoopbackConnection>& connections);
// The same, from the texts of the tcp and tcp6 tables.
std::vector<std::optional<uid_t>> loopbackPeerOwnersIn(std::string_view table, std::string_view table6,
                                                       const std::vector<LoopbackConnection>& connections);

} // namespace zelno::corelib
