/*
 * Converts date-times and durations between their C++ form and what the database holds, and prints
 * both for people. Encoding and printing share wallText, which writes the clock reading without a
 * zone; the callers append the zone. Decoding picks UTC or local time from the end of the text and
 * leaves the parsing to parseIso. What encodeDateTime writes decodes to a value that sameDateTime
 * finds equal.
 */
#include "core/db/sql_codec.h"

#include "core/db/db_error.h"

#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

namespace zelno::SqlCodec {
namespace {

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Called for every stored date-time, so written without QString::arg.
QString wallText(const QDateTime& value, char separator) {
    const QDate date = value.date();
    const QTime time = value.time();
    const int year = date.year();
    char yearText[16];
    // Years outside 0 to 9999 get a sign and six digits, so 12345 is written "+012345", which
    // parseIso accepts.
    if (year >= 0 && year <= 9999)
        std::snprintf(yearText, sizeof yearText, "%04d", year);
    else
        std::snprintf(yearText, sizeof yearText, "%c%06d", year < 0 ? '-' : '+', std::abs(year));
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%s-%02d-%02d%c%02d:%02d:%02d.%03d", yearText, date.month(),
                                     date.day(), separator, time.hour(), time.minute(), time.second(), time.msec());
    return QString::fromLatin1(text, length);
}

// The ISO-8601 forms date-times were ever written in: date, optional time with fraction, optional zone.
QDateTime parseIso(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2}))"
        R"((?:[ T]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$)"));
    const auto match = pattern.match(text);
    const auto invalid = [&text] { return DbError(DbError::Kind::unreadableRow, "Invalid date format: " + text); };
    if (!match.hasMatch())
        throw invalid();
    // A group that did not take part captures empty text and converts to 0, so a date alone means
    // midnight.
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    // Digits past the microseconds are ignored; the milliseconds are kept.
    const QString fraction = (match.captured(7) + QStringLiteral("000")).left(3);
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6), fraction.toInt());
    if (!date.isValid() || !time.isValid())
        throw invalid();
    if (match.captured(8).isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    int offsetSeconds = (number(10) * 60 + number(11)) * 60;
    if (match.captured(9) == QStringLiteral("-"))
        offsetSeconds = -offsetSeconds;
    // The clock reading is ahead of UTC by the offset, so the offset is subtracted: "+05:30" gives
    // 19800 seconds, and 10:00 becomes 04:30 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace

QString encodeDateTime(const QDateTime& value) {
    if (!value.isValid())
        throw DbError(DbError::Kind::invalidArgument, QStringLiteral("Cannot be mapped to SQL: Invalid date-time"));
    if (value.timeSpec() == Qt::UTC)
        return wallText(value, 'T') + QLatin1Char('Z');
    // A local time whose offset is zero is still written as " +00:00" and not "Z", which keeps it
    // non-UTC when read back.
    const int offset = value.offsetFromUtc();
    if (offset % 60 != 0)
        throw DbError(DbError::Kind::invalidArgument,
                      "Cannot be mapped to SQL: Invalid UTC offset " + durationText(std::chrono::seconds(offset)));
    // The sign is written separately, so the division works on a positive number: -12600 seconds
    // gives 210 minutes and " -03:30".
    const int minutes = std::abs(offset) / 60;
    return wallText(value, 'T') + (offset < 0 ? QStringLiteral(" -") : QStringLiteral(" +")) + twoDigits(minutes / 60) +
           QLatin1Char(':') + twoDigits(minutes % 60);
}

QDateTime decodeDateTime(const QString& text) {
    static const QRegularExpression offsetAtEnd(QStringLiteral(R"( ?[+-][0-9]{2}(?::?[0-9]{2})?$)"));
    if (offsetAtEnd.match(text).hasMatch())
        return parseIso(text).toLocalTime();
    // Text with a time but no zone, such as "2024-01-05T10:00:00", gets a "Z" and so reads as UTC.
    return parseIso(text.endsWith(QLatin1Char('Z')) ? text : text + QLatin1Char('Z'));
}

bool sameDateTime(const QDateTime& left, const QDateTime& right) {
    return left == right && (left.timeSpec() == Qt::UTC) == (right.timeSpec() == Qt::UTC);
}

qint64 encodeDuration(Millis value) {
    // The part below a second is lost: 1999 ms is stored as 1 and reads back as 1000 ms.
    return std::chrono::duration_cast<std::chrono::seconds>(value).count();
}

Millis decodeDuration(qint64 seconds) {
    return std::chrono::seconds(seconds);
}

// Hours are not wrapped into days. 3725004 ms is 3725 seconds and 4 ms, printed as
// "1:02:05.004000"; the milliseconds are scaled to microseconds to fill six digits.
QString durationText(Millis value) {
    const bool negative = value.count() < 0;
    const qint64 millis = std::abs(value.count());
    const qint64 seconds = millis / 1000;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(seconds / 3600) + QLatin1Char(':') +
           twoDigits(int(seconds / 60 % 60)) + QLatin1Char(':') + twoDigits(int(seconds % 60)) + QLatin1Char('.') +
           QStringLiteral("%1").arg(millis % 1000 * 1000, 6, 10, QLatin1Char('0'));
}

QString dateTimeText(const QDateTime& value) {
    if (!value.isValid())
        return QStringLiteral("Invalid date-time");
    return wallText(value, ' ') + (value.timeSpec() == Qt::UTC ? QStringLiteral("Z") : QString());
}

} // namespace zelno::SqlCodec
