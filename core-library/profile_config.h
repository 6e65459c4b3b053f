#pragma once

#include "config_error.h"
#include "outbound_entry.h"

#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zelno::corelib {

// Whether the client that asked for the work has gone; the work then stops.
using CancelCheck = std::function<bool()>;

// The failure of a parse stopped because its client went away.
inline constexpr std::string_view kParseCancelled = "parse cancelled";

// Bounds on what a profile may hold, far above what real subscriptions carry (hundreds to a few thousand outbounds,
// a few hundred bytes each), so that a hostile one is refused with the reason before it costs gigabytes or minutes.
inline constexpr std::size_t kMaxProfileBytes = 32 * 1024 * 1024;
// The engine listens on a socket for every outbound: at this many it starts within the memory budget holding some
// 5,000 descriptors, where 10,000 outbounds ran out of a limit of 20,000 while starting.
inline constexpr std::size_t kMaxOutbounds = 5'000;
// Values, keys and containers of a profile's JSON: twice what 5,000 rich outbounds hold (some 45 each). Parsed, each
// costs tens of bytes however short its text: a selector of a million names once took over 200 MB.
inline constexpr std::size_t kMaxProfileValues = 500'000;
// One text in an outbound (a certificate chain is the longest real one), or one share-link line.
inline constexpr std::size_t kMaxFieldBytes = 64 * 1024;

// The configuration a profile's content stands for: a JSON object with "outbounds" as it is, or else one outbound
// per share-link line (blank lines, comment lines and lines of other kinds are skipped), the lines also when they
// come as one Base64 text. Equal names get " 2", " 3", ... suffixes. Fails with kParseCancelled once `cancelled` says
// so.
std::expected<nlohmann::ordered_json, std::string> configFromProfile(std::string_view content,
                                                                     const CancelCheck& cancelled = {});

// The proxy outbounds of a configuration, in its order; groups and the direct, block and dns outbounds are no proxies.
std::expected<std::vector<OutboundEntry>, ConfigError> proxyOutbounds(const nlohmann::ordered_json& config);

// Parses configuration text; the error never quotes the text, which may hold credentials.
std::expected<nlohmann::ordered_json, std::string> parseConfigText(std::string_view text);

} // namespace zelno::corelib
