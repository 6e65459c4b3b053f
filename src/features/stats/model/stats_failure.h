#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/unexpected_failure.h"

#include <variant>

namespace zelno {

struct StatsUnexpectedFailure : UnexpectedFailure {};

// Why the traffic figures could not be read.
using StatsFailure = std::variant<StatsUnexpectedFailure>;

// "StatsFailure.unexpected(error: <error>, stackTrace: <stack trace>)"
QString textOf(const StatsUnexpectedFailure& failure);
QString textOf(const StatsFailure& failure);
// "Unexpected error", no message.
ErrorPair present(const StatsFailure& failure, const TextLookup& t);

} // namespace zelno
