#pragma once

// How values sit in the database file: date-times as ISO-8601 text (UTC with "Z", local with its offset), durations
// as whole seconds. Also the text forms of these values for row text forms.

#include "state/scheduler.h"

#include <QDateTime>
#include <QString>

namespace zelno::SqlCodec {

// Throws DbError (invalid argument) for an offset that is not a whole number of minutes.
QString encodeDateTime(const QDateTime& value);
// Text ending in an offset reads as local time; anything else as UTC. Throws DbError (unreadable row).
QDateTime decodeDateTime(const QString& text);

// Date-times are the same when they are the same instant and both or neither are UTC.
bool sameDateTime(const QDateTime& left, const QDateTime& right);

// Truncated towards zero.
qint64 encodeDuration(Millis value);
Millis decodeDuration(qint64 seconds);

// "H:MM:SS.ffffff", with a leading "-" when negative.
QString durationText(Millis value);
// "yyyy-MM-dd HH:mm:ss.zzz", then "Z" for UTC.
QString dateTimeText(const QDateTime& value);

} // namespace zelno::SqlCodec
