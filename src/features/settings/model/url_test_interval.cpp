#include "features/settings/model/url_test_interval.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelno {

double UrlTestInterval::sliderStart(std::chrono::microseconds stored) {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(stored).count();
    return static_cast<double>(std::clamp<qint64>(minutes, 1, 60));
}

std::chrono::seconds UrlTestInterval::fromSlider(double position) {
    return std::chrono::minutes(static_cast<qint64>(std::trunc(position)));
}

QString UrlTestInterval::approximate(std::chrono::seconds interval) {
    struct Unit {
        qint64 seconds;
        const char* singular;
        const char* plural;
    };
    static constexpr std::array<Unit, 7> units{{{31536000, "year", "years"},
                                                {2592000, "month", "months"},
                                                {604800, "week", "weeks"},
                                                {86400, "day", "days"},
                                                {3600, "hour", "hours"},
                                                {60, "minute", "minutes"},
                                                {1, "second", "seconds"}}};
    const qint64 seconds = interval.count();
    for (const Unit& unit : units) {
        const qint64 count = seconds / unit.seconds;
        if (count >= 1)
            return QString::number(count) + u' ' + QLatin1String(count == 1 ? unit.singular : unit.plural);
    }
    return QStringLiteral("zero");
}

} // namespace zelno
