#pragma once

#include <cstdint>
#include <string>

namespace zelno::corelib {

// One proxy outbound of a configuration: what the groups show and what a delay test connects to.
struct OutboundEntry {
    std::string tag;
    std::string type;
    std::string host;
    std::uint32_t port = 0;

    bool operator==(const OutboundEntry&) const = default;
};

} // namespace zelno::corelib
