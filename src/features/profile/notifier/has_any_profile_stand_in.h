#pragma once

#include "state/providers.h"

namespace zelno {

// Whether the profile table holds a row. Stands in with "no profile" until the profile store watches its row count.
inline const auto hasAnyProfileProvider =
    StreamProvider<bool>("hasAnyProfileProvider", [](Ref&) { return Stream<bool>::value(false); });

} // namespace zelno
