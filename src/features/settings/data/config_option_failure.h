#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/unexpected_failure.h"

#include <QString>
#include <variant>

namespace zelno {

struct ConfigOptionUnexpectedFailure : UnexpectedFailure {};

// Why the option record for a profile could not be made.
using ConfigOptionFailure = std::variant<ConfigOptionUnexpectedFailure>;

// "ConfigOptionFailure.unexpected(error: <error>, stackTrace: <stack trace>)", "null" for what is missing.
QString textOf(const ConfigOptionUnexpectedFailure& failure);
QString textOf(const ConfigOptionFailure& failure);
// The "unexpected" title, no message.
ErrorPair present(const ConfigOptionFailure& failure, const TextLookup& t);

} // namespace zelno
