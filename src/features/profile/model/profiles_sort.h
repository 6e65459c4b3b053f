#pragma once

#include "core/localization/text_lookup.h"

#include <QString>

namespace zelno {

// The order key of the profile list.
enum class ProfilesSort { lastUpdate, name };

QString nameOf(ProfilesSort sort);
// "ProfilesSort.lastUpdate"
QString textOf(ProfilesSort sort);
// "Recently updated", "Alphabetically" in English.
QString present(ProfilesSort sort, const TextLookup& t);

} // namespace zelno
