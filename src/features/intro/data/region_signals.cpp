#include "features/intro/data/region_signals.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace zelno {

std::expected<RegionSignals, QString> SystemRegionSignalSource::read() const {
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid())
        return std::unexpected(QStringLiteral("the system time zone is unknown"));
    return RegionSignals{
        .utcOffsetMinutes = zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) / 60,
        .timeZoneName = QString::fromUtf8(zone.id()),
        .localeName = QLocale::system().name(),
    };
}

} // namespace zelno
