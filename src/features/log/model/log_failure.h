#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/unexpected_failure.h"

#include <variant>

namespace zelno {

struct LogUnexpectedFailure : UnexpectedFailure {};

// Why a log operation failed.
using LogFailure = std::variant<LogUnexpectedFailure>;

// "LogFailure.unexpected(error: <error>, stackTrace: <stack trace>)"
QString textOf(const LogUnexpectedFailure& failure);
QString textOf(const LogFailure& failure);
// The "unexpected" title, no message.
ErrorPair present(const LogFailure& failure, const TextLookup& t);

} // namespace zelno
