#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/failure.h"
#include "core/model/unexpected_failure.h"

#include <variant>

namespace zelno {

using ProxyUnexpectedFailure = UnexpectedFailureOf<"ProxyFailure">;

// The connection is not running, so there is no proxy to show.
struct ServiceNotRunning {
    bool operator==(const ServiceNotRunning&) const = default;
};

// Why the proxies could not be read, selected or tested.
using ProxyFailure = std::variant<ProxyUnexpectedFailure, ServiceNotRunning>;

// "ProxyFailure.serviceNotRunning()"
QString textOf(const ServiceNotRunning& failure);
// "Unexpected error" or "Service is not running", no message.
ErrorPair present(const ProxyFailure& failure, const TextLookup& t);

} // namespace zelno
