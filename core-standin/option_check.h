#pragma once

#include "config_error.h"

#include <expected>
#include <nlohmann/json.hpp>
#include <string_view>

namespace zelno::standin {

// Checks the JSON text of an option record: an object whose known members have their kind (ports within 1 to
// 65535). Absent members keep the core's defaults and unknown ones are ignored. The error names the member but never
// quotes a value, since the record holds secrets.
std::expected<nlohmann::json, ConfigError> checkOptions(std::string_view text);

} // namespace zelno::standin
