#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/failure.h"
#include "core/model/unexpected_failure.h"

#include <variant>

namespace zelno {

using StatsUnexpectedFailure = UnexpectedFailureOf<"StatsFailure">;

// Why the traffic figures could not be read.
using StatsFailure = std::variant<StatsUnexpectedFailure>;

// "Unexpected error", no message.
ErrorPair present(const StatsFailure& failure, const TextLookup& t);

} // namespace zelno
