/*
 * Supplies the JSON editor with its outbound templates, snippets, new-entry values and fixed
 * choices, all from constants compiled into the program. The two JSON texts are parsed by the
 * first call of their accessor and then kept for the rest of the run, as is the table of choices,
 * so the references and pointers handed out stay valid. A snippet makes a round trip: snippetValue
 * joins its group path and name into one menu text, and snippetMembers later splits that text and
 * looks both parts up in the same table. A text that matches nothing gives an empty result, not an
 * error.
 */
#include "features/profile/model/json_editor_templates.h"

#include <QHash>

namespace zelno::JsonEditorTemplates {

namespace {

// The sample credentials are placeholders in the shape the protocol expects; the user replaces them.
constexpr const char* kOutbounds = R"({
  "xray": {"type": "xray", "tag": "xray-out", "xray_outbound_raw": {},
           "xray_fragment": {"packets": "tlshello", "interval": "1-10", "length": "1-10"}},
  "warp": {"type": "warp", "key": "", "host": "", "port": 808,
           "noise": {"fake_packets": {"enabled": true, "count": "1-10", "delay": "1-10", "mode": "m4"}}},
  "mieru": {"type": "mieru", "tag": "mieru-out", "server": "127.0.0.1",
            "portBindings": [{"protocol": "tcp", "port": 1080}, {"protocol": "udp", "portRanges": "1080-1090"}],
            "multiplexing": "high", "handshake": "no_wait"},
  "naive": {"type": "naive", "tag": "naive-out", "server": "127.0.0.1", "server_port": 1080, "username": "",
            "password": "", "tls": {"enabled": true}},
  "dnstt": {"type": "dnstt", "tag": "dnstt-out", "domain": "t.example.com", "publicKey": "publickey",
            "resolvers": ["1.1.1.1:53", "8.8.8.8:53"], "tunnel_per_resolver": 4},
  "vless": {"type": "vless", "tag": "vless-out", "server": "127.0.0.1", "server_port": 1080,
            "uuid": "3c9e5a71-d4b8-4e2f-9a6c-1b7d3e8f2a40", "flow": "xtls-rprx-vision", "packet_encoding": ""},
  "vmess": {"type": "vmess", "tag": "vmess-out", "server": "127.0.0.1", "server_port": 1080,
            "uuid": "3c9e5a71-d4b8-4e2f-9a6c-1b7d3e8f2a40", "security": "auto", "global_padding": false,
            "authenticated_length": true, "packet_encoding": ""},
  "trojan": {"type": "trojan", "tag": "trojan-out", "server": "127.0.0.1", "server_port": 1080,
             "password": "Qm4qJpGx9hBjLl1vUdXsDh=="},
  "hysteria": {"type": "hysteria", "tag": "hysteria-out", "server": "127.0.0.1", "server_port": 1080,
               "up": "100 Mbps", "up_mbps": 100, "down": "100 Mbps", "down_mbps": 100, "obfs": "daylight",
               "auth": "", "auth_str": "qzvbnmtr", "recv_window_conn": 0, "recv_window": 0,
               "disable_mtu_discovery": false, "tls": {"enabled": true}},
  "hysteria2": {"type": "hysteria2", "tag": "hy2-out", "server": "127.0.0.1", "server_port": 1080, "up_mbps": 100,
                "down_mbps": 100, "obfs": {"type": "salamander", "password": "tip_of_a_m0unt"},
                "password": "silly_owl_keycode1", "tls": {"enabled": true}},
  "shadowsocks": {"type": "shadowsocks", "tag": "ss-out", "server": "127.0.0.1", "server_port": 1080,
                  "method": "2022-blake3-aes-128-gcm", "password": "Qm4qJpGx9hBjLl1vUdXsDh==", "plugin": "",
                  "plugin_opts": "", "udp_over_tcp": false},
  "socks": {"type": "socks", "tag": "socks-out", "server": "127.0.0.1", "server_port": 1080, "version": "5",
            "username": "", "password": "", "udp_over_tcp": false},
  "http": {"type": "http", "tag": "http-out", "server": "127.0.0.1", "server_port": 1080, "username": "",
           "password": "", "path": "", "headers": {}, "tls": {"enabled": false}},
  "wireguard": {"type": "wireguard", "tag": "wireguard-out", "server": "127.0.0.1", "server_port": 1080,
                "system_interface": false, "gso": false, "interface_name": "wg0", "local_address": ["10.0.0.2/32"],
                "private_key": "kP3wRm9TgVx2LbQe7HsNc4UjYf8ZaD1oWq6EiK5nB0u=",
                "peer_public_key": "Mr5QpW0ZdH7uKf2LxT9bNc4Ye8SvJ1gA+iO3Ea6Ul0w=",
                "pre_shared_key": "Vh2GqT8mWc5NrL1xPk7ZsB3yFd9JeA0uKo4Ri6Xt+w/=", "reserved": [0, 0, 0],
                "workers": 4, "mtu": 1408, "fake_packets": "1-10", "fake_packets_size": "1-10",
                "fake_packets_delay": "1-10", "fake_packets_mode": "m4"},
  "tuic": {"type": "tuic", "tag": "tuic-out", "server": "127.0.0.1", "server_port": 1080,
           "uuid": "E8A14C20-B6F3-4B97-9D52-F1C0A7B34E86", "password": "vemta", "congestion_control": "cubic",
           "udp_relay_mode": "native", "udp_over_stream": false, "zero_rtt_handshake": false, "heartbeat": "10s",
           "tls": {"enabled": true}},
  "ssh": {"type": "ssh", "tag": "ssh-out", "server": "127.0.0.1", "server_port": 22, "user": "root",
          "password": "qorin", "private_key": "", "private_key_passphrase": "", "host_key": [""],
          "client_version": "SSH-2.0-OpenSSH_7.4p1"}
})";

// Three levels: the dotted path of the object to extend, the snippet's name, and the members it
// sets. The name is only a label and need not match a member: "websocket" sets "transport", and
// "reality" sets "tls". The text is parsed at run time, so a syntax slip here compiles and shows
// up as an exception from the first snippets() call.
constexpr const char* kSnippets = R"({
  "config.outbounds.transport": {
    "browser user-agent": {"header": {
      "user-agent": "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:128.0) Gecko/20100101 Firefox/128.0"}}
  },
  "config.outbounds.tls": {
    "fragment": {"tls_fragment": {"enabled": true, "size": "1-10", "sleep": "1-10"}},
    "utls": {"utls": {"enabled": true, "fingerprint": "chrome"}}
  },
  "config.outbounds": {
    "multiplex": {"multiplex": {"enabled": true, "protocol": "smux", "max_connections": 4, "min_streams": 4,
                                "max_streams": 0, "padding": false,
                                "brutal": {"enabled": true, "up_mbps": 100, "down_mbps": 100}}},
    "reality": {"tls": {"enabled": true, "server_name": "", "min_version": "", "max_version": "",
                        "utls": {"enabled": true, "fingerprint": "chrome"},
                        "reality": {"enabled": true, "public_key": "", "short_id": ""}}},
    "tls": {"tls": {"enabled": true, "utls": {"enabled": true, "fingerprint": "chrome"}, "disable_sni": false,
                    "insecure": false, "server_name": "", "alpn": [], "min_version": "", "max_version": "",
                    "tls_fragment": {"enabled": false, "size": "1-10", "sleep": "1-10"}}},
    "websocket": {"transport": {"type": "ws", "path": "", "headers": {}, "max_early_data": 0,
                                "early_data_header_name": ""}},
    "grpc": {"transport": {"type": "grpc", "service_name": "TunService", "idle_timeout": "15s",
                           "ping_timeout": "15s", "permit_without_stream": false}},
    "quic": {"transport": {"type": "quic"}},
    "http": {"transport": {"type": "http", "host": [], "path": "", "method": "", "headers": {},
                           "idle_timeout": "15s", "ping_timeout": "15s"}},
    "httpupgrade": {"transport": {"type": "httpupgrade", "host": "", "path": "", "headers": {}}},
    "xhttp": {"transport": {"type": "xhttp", "host": "", "path": "", "headers": {}}}
  }
})";

// Must not occur in a group path, because snippetMembers splits at the first occurrence. Single
// underscores in a path or name do no harm.
const QString kSnippetSeparator = QStringLiteral("___");

// Builds the table behind choices(). The keys carry no list index, so one entry such as
// "config.outbounds.flow" serves that field in every outbound, and callers have to look it up by a
// path without indices. Lists for optional fields start with the empty text, which stands for no
// choice; the two "type" lists have none, so a type cannot be blanked from its list.
QHash<QString, QStringList> makeChoices() {
    // Shared by min_version and max_version, so that both ends of the range offer the same
    // versions.
    const QStringList tlsVersions = {"", "1.0", "1.1", "1.2", "1.3"};
    // Used for outbounds and endpoints alike; a change here reaches both.
    const QStringList networks = {"", "udp", "tcp"};
    return {
        {"config.outbounds.flow", {"", "xtls-rprx-vision"}},
        {"config.outbounds.security", {"", "auto", "none", "zero", "aes-128-gcm", "chacha20-poly1305"}},
        {"config.outbounds.method",
         {"", "2022-blake3-aes-128-gcm", "2022-blake3-aes-256-gcm", "2022-blake3-chacha20-poly1305", "none",
          "aes-128-gcm", "aes-192-gcm", "aes-256-gcm", "chacha20-ietf-poly1305", "xchacha20-ietf-poly1305"}},
        {"config.outbounds.plugin", {"", "obfs-local", "v2ray-plugin"}},
        {"config.outbounds.network", networks},
        {"config.endpoints.network", networks},
        {"config.outbounds.multiplex.protocol", {"", "smux", "yamux", "h2mux"}},
        {"config.outbounds.tls.min_version", tlsVersions},
        {"config.outbounds.tls.max_version", tlsVersions},
        {"config.outbounds.tls.utls.fingerprint",
         {"", "chrome", "chrome_psk", "chrome_psk_shuffle", "chrome_padding_psk_shuffle", "chrome_pq", "chrome_pq_psk",
          "firefox", "edge", "safari", "360", "qq", "ios", "android", "random", "randomized"}},
        {"config.outbounds.packet_encoding", {"", "(none)", "xudp", "packetaddr"}},
        {"config.outbounds.transport.type", {"", "http", "ws", "grpc", "quic", "httpupgrade"}},
        {"config.outbounds.type", {"vless",    "dnstt",     "vmess", "trojan", "xray",      "shadowsocks", "wireguard",
                                   "hysteria", "hysteria2", "tuic",  "ssh",    "shadowtls", "custom",      "direct",
                                   "block",    "socks",     "http",  "mieru",  "naive",     "anytls"}},
        {"config.endpoints.type", {"wireguard", "warp"}},
    };
}

} // namespace

// Keeps the order in which the templates are written above, since ordered_json does not sort its
// keys as plain nlohmann::json does. Moving a template in the text therefore moves its menu entry.
const nlohmann::ordered_json& outbounds() {
    // A function-local static is initialized once, even when several threads make the first call
    // together. If parsing throws, it stays uninitialized and the next call tries again.
    static const auto table = nlohmann::ordered_json::parse(kOutbounds);
    return table;
}

// The reference points at the table that snippetMembers searches, so a menu filled from it offers
// only names that can be found again.
const nlohmann::ordered_json& snippets() {
    // Parsed separately from the outbound templates, so asking for one table does not pay for the
    // other.
    static const auto table = nlohmann::ordered_json::parse(kSnippets);
    return table;
}

// Neither part is checked against the table here; an unknown path or name is noticed only when
// snippetMembers finds nothing for it.
QString snippetValue(const QString& groupPath, const QString& snippetName) {
    // "config.outbounds.tls" and "utls" give "config.outbounds.tls___utls".
    return groupPath + kSnippetSeparator + snippetName;
}

// Undoes snippetValue and fetches the members in two lookups, first the group and then the name
// within it. Each step that fails ends in none, so any menu text may be passed in.
std::optional<nlohmann::ordered_json> snippetMembers(const QString& value) {
    // For "config.outbounds.tls___utls" this is 20: the first 20 characters are the group path,
    // and the name starts at 23, after the three underscores.
    const qsizetype separator = value.indexOf(kSnippetSeparator);
    // The plain values that newEntry understands, such as "list", carry no separator and leave
    // here.
    if (separator < 0)
        return std::nullopt;
    // find() reports an unknown path as end(); operator[] on a const object requires the key to
    // exist.
    const auto group = snippets().find(value.left(separator).toStdString());
    if (group == snippets().end())
        return std::nullopt;
    // The search stays inside the group found above, because a name is unique only there:
    // "config.outbounds" has a "tls" snippet while "config.outbounds.tls" is itself a group. An
    // empty name matches nothing.
    const auto snippet = group->find(value.mid(separator + kSnippetSeparator.size()).toStdString());
    if (snippet == group->end())
        return std::nullopt;
    // Copies the members into the result, so the caller can change or move them without touching
    // the shared table.
    return *snippet;
}

// Maps a type name from the menu to the blank value of that type. The match is exact and
// case-sensitive, and the JSON type of the result is what matters, since it decides what kind of
// entry is created.
std::optional<nlohmann::ordered_json> newEntry(const QString& value) {
    // The result is a JSON string of length zero, not null and not parsed text.
    if (value == QLatin1String("string"))
        return nlohmann::ordered_json("");
    // An integer zero, which is written as 0 and not as 0.0.
    if (value == QLatin1String("num"))
        return nlohmann::ordered_json(0);
    if (value == QLatin1String("bool"))
        return nlohmann::ordered_json(false);
    // object() and array() are named outright because a default-constructed JSON value is null,
    // which is neither a map nor a list.
    if (value == QLatin1String("map"))
        return nlohmann::ordered_json::object();
    if (value == QLatin1String("list"))
        return nlohmann::ordered_json::array();
    // Snippet values also end here, so none does not mean that the menu value is invalid, only
    // that it is no plain type.
    return std::nullopt;
}

// The path has to equal a key in full; no parent path or prefix is tried. A null result is an
// ordinary answer and has to be tested before use.
const QStringList* choices(const QString& dottedPath) {
    // The table is const and is never changed after this, so no rehash can move a list that a
    // caller still points to.
    static const QHash<QString, QStringList> table = makeChoices();
    const auto found = table.constFind(dottedPath);
    // Dereferencing a QHash iterator yields the stored value, so this is the address of the list
    // inside the table. Going through value() would give a temporary copy, and a pointer to that
    // would dangle.
    return found == table.constEnd() ? nullptr : &*found;
}

} // namespace zelno::JsonEditorTemplates
