#pragma once

#include "singbox/model/log_level.h"
#include "state/providers.h"

namespace zelno {

// The log-level option the core's log listeners ask for. Until the option catalogue binds it (by overriding this
// provider with its log-level entry), it is the option's default.
inline const auto coreLogLevelOptionProvider =
    Provider<LogLevel>("coreLogLevelOptionProvider", [](Ref&) { return LogLevel::warn; });

} // namespace zelno
