#pragma once

#include "outbound_entry.h"

#include <optional>
#include <string>
#include <string_view>

namespace zelno::standin {

// Reads host, port, type and name of one share link (vless, vmess, trojan, ss, hysteria, hysteria2/hy2, tuic,
// wireguard/wg).
// Nothing when the line is no link of those kinds or lacks a host or a valid port. The tag is the link's name, or
// host:port when it has none.
std::optional<OutboundEntry> parseShareLink(std::string_view line);

// The text a subscription sent as Base64 (either alphabet, padding and line breaks optional); nothing when the body
// is not Base64 of UTF-8 text.
std::optional<std::string> decodeBase64Body(std::string_view body);

} // namespace zelno::standin
