#pragma once

#include "config_error.h"

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zelno::corelib {

// Checks the JSON text of an option record: an object whose known members have their kind (ports within 1 to
// 65535). Absent members keep the core's defaults and unknown ones are ignored. The error names the member but never
// quotes a value, since the record holds secrets.
std::expected<nlohmann::json, ConfigError> checkOptions(std::string_view text);

// The option record's JSON text with the LAN-sharing password and both licence keys masked when they are set, for
// reporting what the core received. A text that is no JSON object holds none of them and comes back as it is.
std::string maskOptionSecrets(std::string_view text);

} // namespace zelno::corelib
