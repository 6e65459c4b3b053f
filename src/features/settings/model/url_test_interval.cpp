/*
 * Converts the URL test interval between its stored duration, a slider position counted in minutes
 * and a label that rounds down to one unit.
 */
#include "features/settings/model/url_test_interval.h"

#include "core/localization/translations.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelno {

double UrlTestInterval::sliderStart(std::chrono::microseconds stored) {
    // Two hours count as 120 and clamp to 60; 30 s count as 0 and rise to 1.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(stored).count();
    return static_cast<double>(std::clamp<qint64>(minutes, 1, 60));
}

std::chrono::seconds UrlTestInterval::fromSlider(double position) {
    return std::chrono::minutes(static_cast<qint64>(std::trunc(position)));
}

QString UrlTestInterval::approximate(std::chrono::seconds interval, const Translations& t) {
    struct Unit {
        qint64 seconds;
        QStringView key;
    };
    static constexpr std::array<Unit, 7> units{{{31536000, u"common.interval.year"},
                                                {2592000, u"common.interval.month"},
                                                {604800, u"common.interval.week"},
                                                {86400, u"common.interval.day"},
                                                {3600, u"common.interval.hour"},
                                                {60, u"common.interval.minute"},
                                                {1, u"common.interval.second"}}};
    const qint64 seconds = interval.count();
    // Works only with the table sorted from largest to smallest: the first unit that fits wins and
    // the rest is dropped, so 5400 s gives 1 hour.
    for (const Unit& unit : units) {
        const qint64 count = seconds / unit.seconds;
        if (count >= 1)
            return t.text(unit.key.toString(), {{QStringLiteral("n"), QString::number(count)}});
    }
    // Zero and negative intervals end here, as neither reaches a count of 1.
    return t.text(QStringLiteral("common.interval.none"));
}

} // namespace zelno
