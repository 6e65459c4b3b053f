/*
 * Turns sizes, offsets, real numbers and times into text and back. Real numbers go through
 * formatRealNumber in every text form here, and both geometry parsers share parsePair, so what the
 * format functions write for finite numbers the parsers read back unchanged.
 */
#include "core/preferences/preference_conversions.h"

#include <QStringList>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

QString textOf(const QSizeF& size) {
    return QStringLiteral("Size(") + zelno::formatRealNumber(size.width()) + QStringLiteral(", ") +
           zelno::formatRealNumber(size.height()) + u')';
}

QString textOf(const QPointF& offset) {
    return QStringLiteral("Offset(") + zelno::formatRealNumber(offset.x()) + QStringLiteral(", ") +
           zelno::formatRealNumber(offset.y()) + u')';
}

namespace zelno {

namespace {

std::pair<double, double> parsePair(const QString& text) {
    const QStringList parts = text.split(u',');
    // Parts after the second are ignored: "1,2,3" gives 1 and 2.
    if (parts.size() < 2)
        throw std::invalid_argument("expected two numbers separated by \",\" in \"" + text.toStdString() + '"');
    std::array<double, 2> numbers{};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            throw std::invalid_argument("invalid number \"" + parts[i].toStdString() + '"');
    }
    return {numbers[0], numbers[1]};
}

} // namespace

QString formatRealNumber(double value) {
    // NaN and the infinities are answered first, so the ".0" below is never appended to them.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Enough for any finite double in fixed notation: the largest has 309 digits, and the tiniest
    // need a little over 320 characters.
    std::array<char, 400> buffer{};
    // Without a precision argument std::to_chars writes the fewest digits that read back as the
    // same value, and fixed rules out an exponent.
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed).ptr;
    QString text = QString::fromLatin1(buffer.data(), end - buffer.data());
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QString formatSize(const QSizeF& size) {
    return formatRealNumber(size.width()) + u',' + formatRealNumber(size.height());
}

QSizeF parseSize(const QString& text) {
    const auto [width, height] = parsePair(text);
    return QSizeF(width, height);
}

QString formatOffset(const QPointF& offset) {
    return formatRealNumber(offset.x()) + u',' + formatRealNumber(offset.y());
}

QPointF parseOffset(const QString& text) {
    const auto [x, y] = parsePair(text);
    return QPointF(x, y);
}

QString formatLocalDateTime(const QDateTime& dateTime) {
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

std::optional<QDateTime> parseDateTimeLeniently(const QString& text) {
    QString normalised = text.trimmed();
    // Index 10 follows "yyyy-MM-dd", so "2026-12-13 15:44" becomes "2026-12-13T15:44"; a bare date
    // has size 10 and skips the access.
    if (normalised.size() > 10 && normalised.at(10) == u' ')
        normalised[10] = u'T';
    const QDateTime parsed = QDateTime::fromString(normalised, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // A text with "Z" or an offset is shifted to local time here; one without a zone was already
    // read as local.
    return parsed.toLocalTime();
}

} // namespace zelno
