#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"

#include <variant>

namespace zelno {

// The connection is not running, so there is no proxy to show.
struct ServiceNotRunning {
    bool operator==(const ServiceNotRunning&) const = default;
};

// Why the proxies could not be read.
using ProxyFailure = std::variant<ServiceNotRunning>;

// "ProxyFailure.serviceNotRunning()"
QString textOf(const ServiceNotRunning& failure);
QString textOf(const ProxyFailure& failure);
// "Service is not running", no message.
ErrorPair present(const ProxyFailure& failure, const TextLookup& t);

} // namespace zelno
