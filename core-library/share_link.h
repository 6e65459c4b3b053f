#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zelno::corelib {

// The sing-box-style outbound one share link stands for. vless, vmess, trojan, ss, socks (socks5, socks4, socks4a)
// and http/https links keep their credentials, transport and TLS fields; a value with no sing-box field of its own
// (an unknown security kind, a shadowsocks plugin, a VLESS encryption) is kept where the engine's translator sees it
// and refuses it. hysteria, hysteria2/hy2, tuic and wireguard/wg links keep type, server and port only.
// Nothing when the line is no link of those kinds or lacks a host or a valid port. The tag is the link's name, or
// host:port when it has none.
std::optional<nlohmann::ordered_json> parseShareLink(std::string_view line);

// The text a subscription sent as Base64 (either alphabet, padding and line breaks optional); nothing when the body
// is not Base64 of UTF-8 text.
std::optional<std::string> decodeBase64Body(std::string_view body);

} // namespace zelno::corelib
