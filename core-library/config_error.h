#pragma once

#include "qcore.pb.h"

#include <string>

namespace zelno::corelib {

// Why the core refuses a configuration or an option record, in the core's own answer terms.
struct ConfigError {
    qcore::MessageType type = qcore::ERROR_PARSING_CONFIG;
    std::string message;
};

} // namespace zelno::corelib
