#pragma once

#include "state/providers.h"

namespace zelno::standin {

// Stands in for the connection feature's flag that is true only while connected, which the option notifier
// watches. Without that feature nothing is ever connected. When it lands, the notifier watches the feature's
// `serviceRunningProvider` instead and this file goes.
inline const auto serviceRunningProvider =
    Provider<bool>(QStringLiteral("serviceRunningProvider"), [](Ref&) { return false; });

} // namespace zelno::standin
