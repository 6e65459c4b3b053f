#pragma once

#include "core/localization/app_locale.h"
#include "core/utils/region.h"

#include <QString>

namespace zelno {

// The region and the interface language that suit a country.
struct RegionLocale {
    Region region = Region::other;
    AppLocale locale = AppLocale::en;

    bool operator==(const RegionLocale&) const = default;

    // By two-letter country code in any case; any country without its own region, and the empty text, give other
    // and English. The region id is never chosen this way.
    static RegionLocale forCountry(const QString& countryCode);
};

} // namespace zelno
