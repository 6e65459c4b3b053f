#pragma once

#include "config_error.h"
#include "outbound_entry.h"

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zelno::standin {

// The configuration a profile's content stands for: a JSON object with "outbounds" as it is, or else one outbound
// per share-link line (blank lines, comment lines and lines of other kinds are skipped), the lines also when they
// come as one Base64 text.
std::expected<nlohmann::ordered_json, std::string> configFromProfile(std::string_view content);

// The proxy outbounds of a configuration, in its order; groups and the direct, block and dns outbounds are no proxies.
std::expected<std::vector<OutboundEntry>, ConfigError> proxyOutbounds(const nlohmann::ordered_json& config);

// Parses configuration text; the error never quotes the text, which may hold credentials.
std::expected<nlohmann::ordered_json, std::string> parseConfigText(std::string_view text);

} // namespace zelno::standin
