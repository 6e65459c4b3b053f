#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/failure.h"
#include "core/model/unexpected_failure.h"

#include <variant>

namespace zelno {

using ConfigOptionUnexpectedFailure = UnexpectedFailureOf<"ConfigOptionFailure">;

// Why the option record for a profile could not be made.
using ConfigOptionFailure = std::variant<ConfigOptionUnexpectedFailure>;

// The "unexpected" title, no message.
ErrorPair present(const ConfigOptionFailure& failure, const TextLookup& t);

} // namespace zelno
