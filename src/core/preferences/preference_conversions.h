#pragma once

#include "core/logger/type_name.h"
#include "state/text_form.h"

#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

// Text forms of the geometry values the window preferences hold. Declared beside the Qt types, in the global
// namespace, so that `describe` finds them through argument-dependent lookup.
QString textOf(const QSizeF& size);
QString textOf(const QPointF& offset);

namespace zelno {

template <> struct TypeName<QSizeF> {
    static QString get() { return QStringLiteral("Size"); }
};
template <> struct TypeName<QPointF> {
    static QString get() { return QStringLiteral("Offset"); }
};

// The shortest decimal text that reads back as the same number, with at least one fractional digit: 868 gives
// "868.0", 1024.5 gives "1024.5".
QString formatRealNumber(double value);

// "868.0,668.0"
QString formatSize(const QSizeF& size);
// Width and height from the first two of the ","-separated parts; blanks around a number are allowed. Fails with
// std::invalid_argument when there are fewer than two parts or one of them is no number.
QSizeF parseSize(const QString& text);
QString formatOffset(const QPointF& offset);
QPointF parseOffset(const QString& text);

// Local time without a zone mark, milliseconds always: "2026-12-13T15:44:00.000".
QString formatLocalDateTime(const QDateTime& dateTime);
// A date, with or without a time, an offset or "Z", a blank in place of the "T"; none for any other text.
std::optional<QDateTime> parseDateTimeLeniently(const QString& text);

// How a preference value appears in log lines.
template <typename T> QString preferenceText(const T& value) {
    if constexpr (std::is_same_v<T, double>)
        return formatRealNumber(value);
    else
        return describe(value);
}

} // namespace zelno
