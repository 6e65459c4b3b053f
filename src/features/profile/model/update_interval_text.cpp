/*
 * Words an hour count in one of three forms chosen by its size.
 */
#include "features/profile/model/update_interval_text.h"

#include "core/localization/translations.h"

namespace zelno {

QString updateIntervalText(int hours, const Translations& t) {
    constexpr int hoursPerDay = 24;
    // Negative counts read as automatic too.
    if (hours < 1)
        return t.common.auto_();
    if (hours < hoursPerDay)
        return t.common.interval.hour(hours);
    // 49 hours give 49 / 24 = 2 days and 49 % 24 = 1 hour.
    return t.common.interval.day(hours / hoursPerDay) + QLatin1Char(' ') + t.common.interval.hour(hours % hoursPerDay);
}

} // namespace zelno
