#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/unexpected_failure.h"

#include <variant>

namespace zelno {

struct ProfileUnexpectedFailure : UnexpectedFailure {};

// Why a profile operation failed.
using ProfileFailure = std::variant<ProfileUnexpectedFailure>;

// "ProfileFailure.unexpected(error: <error>, stackTrace: <stack trace>)"
QString textOf(const ProfileUnexpectedFailure& failure);
QString textOf(const ProfileFailure& failure);
// The "unexpected" title of the profile errors, no message.
ErrorPair present(const ProfileFailure& failure, const TextLookup& t);

} // namespace zelno
