/*
 * Maps regions to their short names and back. regionName() is the single source of the names: the
 * lookup, the translation key and the debug text are all built on it, so changing a name there
 * changes every one of them.
 */
#include "core/utils/region.h"

namespace zelno {

QString regionName(Region region) {
    switch (region) {
    case Region::ir:
        return QStringLiteral("ir");
    case Region::cn:
        return QStringLiteral("cn");
    case Region::ru:
        return QStringLiteral("ru");
    case Region::af:
        return QStringLiteral("af");
    case Region::id:
        return QStringLiteral("id");
    case Region::tr:
        return QStringLiteral("tr");
    case Region::br:
        return QStringLiteral("br");
    case Region::other:
        return QStringLiteral("other");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::optional<Region> regionFromName(const QString& name) {
    // Compares exactly, so "IR" finds nothing; a region left out of kRegions could not be found
    // either.
    for (const Region region : kRegions)
        if (regionName(region) == name)
            return region;
    return std::nullopt;
}

QString present(Region region, const TextLookup& t) {
    return t.text(QStringLiteral("pages.settings.routing.generalOptions.regions.") + regionName(region));
}

QString textOf(Region region) {
    return QStringLiteral("Region.") + regionName(region);
}

} // namespace zelno
