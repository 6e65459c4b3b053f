#pragma once

#include "state/providers.h"

#include <optional>

namespace zelno {

// The periodic remote-profile updater; its value is the name of the last updated profile and whether that update
// succeeded. Stands in without updating anything until the updater exists.
inline const auto foregroundProfilesUpdateNotifierProvider =
    StreamProvider<std::optional<std::pair<QString, bool>>>("foregroundProfilesUpdateNotifierProvider", [](Ref&) {
        return Stream<std::optional<std::pair<QString, bool>>>::value(std::nullopt);
    }).keepAlive();

} // namespace zelno
