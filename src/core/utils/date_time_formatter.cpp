/*
 * Formats through one fixed locale, built on first use, so month names stay English.
 */
#include "core/utils/date_time_formatter.h"

#include <QLocale>

namespace zelno {

QString DateTimeFormatter::format(const QDateTime& dateTime) {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(dateTime, QStringLiteral("MMM d, yyyy HH:mm"));
}

} // namespace zelno
