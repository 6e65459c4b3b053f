#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/failure.h"
#include "core/model/unexpected_failure.h"

#include <variant>

namespace zelno {

using LogUnexpectedFailure = UnexpectedFailureOf<"LogFailure">;

// Why a log operation failed.
using LogFailure = std::variant<LogUnexpectedFailure>;

// The "unexpected" title, no message.
ErrorPair present(const LogFailure& failure, const TextLookup& t);

} // namespace zelno
