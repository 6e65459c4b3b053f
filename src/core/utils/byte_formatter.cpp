/*
 * Turns byte counts into short texts. Sizes and speeds first pick a unit by repeated division, the
 * GiB forms divide by a fixed amount, and both then share the same rounding to two decimals.
 */
#include "core/utils/byte_formatter.h"

#include <array>
#include <cmath>

namespace zelno {

namespace {

constexpr std::array<const char*, 9> kUnits{"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB", "YiB"};

// "0.##": at most two decimals, halves rounded away from zero, no trailing zeros, ASCII digits.
QString twoDecimals(double value) {
    // Counting in whole hundredths keeps the digits exact after one rounding: 1.5 gives 150, so
    // whole is 1 and fraction is 50.
    const qint64 hundredths = std::llround(value * 100);
    const qint64 whole = std::abs(hundredths) / 100;
    const qint64 fraction = std::abs(hundredths) % 100;
    // The sign comes from the rounded number, so -0.001 prints "0" and not "-0".
    QString text = (hundredths < 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
    if (fraction != 0) {
        // Padding to two digits keeps 5 hundredths as ".05"; 50 becomes ".50" and then loses its
        // zero.
        text += u'.' + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (text.endsWith(u'0'))
            text.chop(1);
    }
    return text;
}

QString inLargestUnit(qint64 bytes) {
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (std::abs(value) >= 1024 && unit + 1 < kUnits.size()) {
        value /= 1024;
        ++unit;
    }
    return twoDecimals(value) + QLatin1String(kUnits[unit]);
}

} // namespace

QString ByteFormatter::size(qint64 bytes) {
    return inLargestUnit(bytes);
}

QString ByteFormatter::sizeGB(qint64 bytes) {
    return twoDecimals(static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0)) + QStringLiteral("GiB");
}

QString ByteFormatter::sizeOf(qint64 used, qint64 total) {
    return sizeGB(used) + QStringLiteral(" / ") + sizeGB(total);
}

QString ByteFormatter::speed(qint64 bytesPerSecond) {
    return inLargestUnit(bytesPerSecond) + QStringLiteral("/s");
}

} // namespace zelno
