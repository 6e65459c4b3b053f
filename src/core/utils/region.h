#pragma once

#include "core/localization/text_lookup.h"

#include <QString>
#include <array>
#include <optional>

namespace zelno {

// The user's region; stored and exchanged by its name.
enum class Region { ir, cn, ru, af, id, tr, br, other };

inline constexpr std::array<Region, 8> kRegions{Region::ir, Region::cn, Region::ru, Region::af,
                                                Region::id, Region::tr, Region::br, Region::other};

// "ir", ..., "other".
QString regionName(Region region);
std::optional<Region> regionFromName(const QString& name);
// From "pages.settings.routing.generalOptions.regions.<name>".
QString present(Region region, const TextLookup& t);
// "Region.ir"
QString textOf(Region region);

} // namespace zelno
