/*
 * Splits a time of day into padded fields using integer arithmetic.
 */
#include "core/logger/log_record.h"

namespace zelno {

QString formatLogTime(std::chrono::microseconds timeOfDay) {
    const qint64 total = timeOfDay.count();
    // For 56640001500 microseconds this is 500, with millis 1 and seconds 56640, which gives
    // "15:44:00.001500".
    const qint64 micros = total % 1000;
    const qint64 millis = total / 1000 % 1000;
    const qint64 seconds = total / 1000000;
    auto pad = [](qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); };
    QString text =
        pad(seconds / 3600, 2) + u':' + pad(seconds / 60 % 60, 2) + u':' + pad(seconds % 60, 2) + u'.' + pad(millis, 3);
    if (micros != 0)
        text += pad(micros, 3);
    return text;
}

} // namespace zelno
