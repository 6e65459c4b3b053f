#include "loopback_peer.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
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

std::string readTable(bool ipv6) {
    std::ifstream file(ipv6 ? "/proc/net/tcp6" : "/proc/net/tcp");
    std::ostringstream text;
    if (file) {
        text << file.rdbuf();
    }
    return text.str();
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// A client end in the established state, in the tables' hexadecimal.
constexpr std::string_view kEstablished = "01";

} // namespace

std::vector<std::optional<uid_t>> loopbackPeerOwnersIn(std::string_view table, std::string_view table6,
                                                       const std::vector<LoopbackConnection>& connections) {
    std::vector<std::optional<uid_t>> owners(connections.size());
    for (const bool ipv6 : {false, true}) {
        // By the client's address, which no two open connections share; looked up without copying each row's text.
        std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> wanted;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (!owners[i]) {
                wanted.emplace(tableAddress(connections[i].peer, ipv6), i);
            }
        }
        const auto text = ipv6 ? table6 : table;
        auto at = text.find('\n');
        while (!wanted.empty() && at != std::string_view::npos && at < text.size()) {
            const auto end = std::min(text.find('\n', at + 1), text.size());
            const auto fields = fieldsOf(text.substr(at + 1, end - at - 1));
            at = end;
            if (fields.size() < 8 || fields[3] != kEstablished) {
                continue;
            }
            const auto found = wanted.find(fields[1]);
            if (found == wanted.end() || fields[2] != tableAddress(connections[found->second].local, ipv6)) {
                continue;
            }
            uid_t uid = 0;
            const auto [stop, error] = std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), uid);
            if (error == std::errc() && stop == fields[7].data() + fields[7].size()) {
                owners[found->second] = uid;
            }
            wanted.erase(found);
        }
    }
    return owners;
}

std::vector<std::optional<uid_t>> loopbackPeerOwners(const std::vector<LoopbackConnection>& connections) {
    return loopbackPeerOwnersIn(readTable(false), readTable(true), connections);
}

std::optional<uid_t> loopbackPeerOwnerIn(std::string_view table, const sockaddr_in& peer, const sockaddr_in& local,
                                         bool ipv6) {
    const auto client = tableAddress(peer, ipv6);
    const auto server = tableAddress(local, ipv6);
    // The first line names the columns.
    auto at = table.find('\n');
    while (at != std::string_view::npos && at < table.size()) {
        const auto end = std::min(table.find('\n', at + 1), table.size());
        const auto fields = fieldsOf(table.substr(at + 1, end - at - 1));
        at = end;
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        if (fields.size() < 8 || fields[1] != client || fields[2] != server) {
            continue;
        }
        uid_t uid = 0;
        const auto [stop, error] = std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), uid);
        if (error == std::errc() && stop == fields[7].data() + fields[7].size()) {
            return uid;
        }
    }
    return std::nullopt;
}

std::optional<uid_t> loopbackPeerOwner(const sockaddr_in& peer, const sockaddr_in& local) {
    for (const bool ipv6 : {false, true}) {
        std::ifstream file(ipv6 ? "/proc/net/tcp6" : "/proc/net/tcp");
        if (!file) {
            continue;
        }
        std::ostringstream text;
        text << file.rdbuf();
        if (const auto owner = loopbackPeerOwnerIn(text.str(), peer, local, ipv6)) {
            return owner;
        }
    }
    return std::nullopt;
}

} // namespace zelno::corelib
