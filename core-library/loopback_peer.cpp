#include "loopback_peer.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelno::corelib {
namespace {

// An address as the tables print it: each 32-bit word of the address in network order, printed as the number it is
// in memory, then the port; a client on a dual-stack socket appears in tcp6 as ::ffff:a.b.c.d.
std::string tableAddress(const sockaddr_in& address, bool ipv6) {
    char text[48];
    const unsigned port = ntohs(address.sin_port);
    const unsigned word = address.sin_addr.s_addr;
    if (ipv6) {
        std::snprintf(text, sizeof(text), "0000000000000000%08X%08X:%04X", unsigned(htonl(0x0000FFFF)), word, port);
    } else {
        std::snprintf(text, sizeof(text), "%08X:%04X", word, port);
    }
    return text;
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const auto start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) {
            break;
        }
        const auto end = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, end - start));
        at = end;
    }
    return fields;
}

// Hands each row of a table's text, after the line naming the columns, to `visit` until it returns false.
template <typename Visit> void forEachRowIn(std::string_view table, Visit&& visit) {
    auto at = table.find('\n');
    while (at != std::string_view::npos && at < table.size()) {
        const auto end = std::min(table.find('\n', at + 1), table.size());
        if (!visit(table.substr(at + 1, end - at - 1))) {
            return;
        }
        at = end;
    }
}

// The same over the kernel's table, read a line at a time: on a busy machine it lists thousands of sockets, megabytes
// of text that each batch of connections would otherwise copy whole.
template <typename Visit> void forEachRowOf(bool ipv6, Visit&& visit) {
    std::ifstream file(ipv6 ? "/proc/net/tcp6" : "/proc/net/tcp");
    std::string line;
    if (!std::getline(file, line)) {
        return;
    }
    while (std::getline(file, line)) {
        if (!visit(std::string_view(line))) {
            return;
        }
    }
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// A client end in the established state, in the tables' hexadecimal.
constexpr std::string_view kEstablished = "01";

} // namespace

namespace {

// The owners of the client ends of `connections`, from the rows `rowsOf(ipv6, visit)` hands to `visit`.
template <typename Rows>
std::vector<std::optional<uid_t>> peerOwners(Rows&& rowsOf, const std::vector<LoopbackConnection>& connections) {
    std::vector<std::optional<uid_t>> owners(connections.size());
    for (const bool ipv6 : {false, true}) {
        // By the client's address, which no two open connections share; looked up without copying each row's text.
        std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> wanted;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (!owners[i]) {
                wanted.emplace(tableAddress(connections[i].peer, ipv6), i);
            }
        }
        if (wanted.empty()) {
            continue;
        }
        rowsOf(ipv6, [&](std::string_view row) {
            const auto fields = fieldsOf(row);
            if (fields.size() < 8 || fields[3] != kEstablished) {
                return true;
            }
            const auto found = wanted.find(fields[1]);
            if (found == wanted.end() || fields[2] != tableAddress(connections[found->second].local, ipv6)) {
                return true;
            }
            uid_t uid = 0;
            const auto [stop, error] = std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), uid);
            if (error == std::errc() && stop == fields[7].data() + fields[7].size()) {
                owners[found->second] = uid;
            }
            wanted.erase(found);
            return !wanted.empty();
        });
    }
    return owners;
}

} // namespace

std::vector<std::optional<uid_t>> loopbackPeerOwnersIn(std::string_view table, std::string_view table6,
                                                       const std::vector<LoopbackConnection>& connections) {
    const auto rowsOf = [table, table6](bool ipv6, const auto& visit) { forEachRowIn(ipv6 ? table6 : table, visit); };
    return peerOwners(rowsOf, connections);
}

std::vector<std::optional<uid_t>> loopbackPeerOwners(const std::vector<LoopbackConnection>& connections) {
    const auto rowsOf = [](bool ipv6, const auto& visit) { forEachRowOf(ipv6, visit); };
    return peerOwners(rowsOf, connections);
}

namespace {

// Whether `row` is the connection from `client` to `server`, both in the table's text form, and then its owner.
std::optional<std::optional<uid_t>> connectionOwner(std::string_view row, std::string_view client,
                                                    std::string_view server) {
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
    const auto fields = fieldsOf(row);
    if (fields.size() < 8 || fields[1] != client || fields[2] != server) {
        return std::nullopt;
    }
    uid_t uid = 0;
    const auto [stop, error] = std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), uid);
    if (error == std::errc() && stop == fields[7].data() + fields[7].size()) {
        return std::optional(uid);
    }
    return std::optional<std::optional<uid_t>>(std::nullopt);
}

// The owner of the connection from `peer` to `local` among the rows `forEachRow` visits.
template <typename ForEachRow>
std::optional<uid_t> connectionOwnerAmong(ForEachRow forEachRow, const sockaddr_in& peer, const sockaddr_in& local,
                                          bool ipv6) {
    const auto client = tableAddress(peer, ipv6);
    const auto server = tableAddress(local, ipv6);
    std::optional<uid_t> owner;
    forEachRow([&](std::string_view row) {
        const auto found = connectionOwner(row, client, server);
        owner = found.value_or(std::nullopt);
        return !found;
    });
    return owner;
}

} // namespace

std::optional<uid_t> loopbackPeerOwnerIn(std::string_view table, const sockaddr_in& peer, const sockaddr_in& local,
                                         bool ipv6) {
    return connectionOwnerAmong([table](const auto& visit) { forEachRowIn(table, visit); }, peer, local, ipv6);
}

std::optional<uid_t> loopbackPeerOwner(const sockaddr_in& peer, const sockaddr_in& local) {
    for (const bool ipv6 : {false, true}) {
        const auto owner =
            connectionOwnerAmong([ipv6](const auto& visit) { forEachRowOf(ipv6, visit); }, peer, local, ipv6);
        if (owner) {
            return owner;
        }
    }
    return std::nullopt;
}

} // namespace zelno::corelib
