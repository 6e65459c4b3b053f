#pragma once

#include "singbox/model/log_level.h"
#include "state/providers.h"

namespace zelno {

// The log-level option the core's log listeners ask for. The app binds it to the option catalogue's log-level entry
// at its root (the catalogue lies above this layer); unbound, it is the option's default.
inline const auto coreLogLevelOptionProvider =
    Provider<LogLevel>("coreLogLevelOptionProvider", [](Ref&) { return LogLevel::warn; });

} // namespace zelno
