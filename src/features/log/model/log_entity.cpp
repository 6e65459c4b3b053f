/*
 * Turns a log entry and its UTC time into text with calendar arithmetic alone, so neither the
 * locale nor the machine's time zone changes the result.
 */
#include "features/log/model/log_entity.h"

namespace zelno {

namespace {

QString pad(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

QString formatUtcTime(UtcMicros time) {
    // floor rounds toward the past, so a time before 1970 still gets the day it falls in, and
    // `time - day` is not negative.
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss clock(time - day);
    const qint64 micros = clock.subseconds().count();
    QString text = pad(static_cast<int>(date.year()), 4) + u'-' + pad(static_cast<unsigned>(date.month()), 2) + u'-' +
                   pad(static_cast<unsigned>(date.day()), 2) + u' ' + pad(clock.hours().count(), 2) + u':' +
                   pad(clock.minutes().count(), 2) + u':' + pad(clock.seconds().count(), 2) + u'.' +
                   pad(micros / 1000, 3);
    // 1500 microseconds give ".001" above and "500" here, so the text ends in ".001500Z".
    if (micros % 1000 != 0)
        text += pad(micros % 1000, 3);
    return text + u'Z';
}

QString textOf(const LogEntity& entity) {
    return QStringLiteral("LogEntity(level: ") + textOf(entity.level) + QStringLiteral(", time: ") +
           formatUtcTime(entity.time) + QStringLiteral(", message: ") + entity.message + u')';
}

} // namespace zelno
