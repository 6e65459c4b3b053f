/*
 * Turns an outbound's data into the labelled rows of its details view. Every candidate row is
 * first built in display order with its value as text, then the rows whose text counts as empty
 * are dropped. The formatting helpers therefore decide which rows survive, since the filter
 * compares their exact output.
 */
#include "features/common/model/outbound_info_rows.h"

#include <QDateTime>
#include <QLocale>
#include <array>

namespace zelno {

namespace {

// Matches on text: a port or ASN of 0 becomes "0" and disappears, while zero traffic is "0 B" and
// stays.
bool isEmptyValue(const QString& value) {
    return value.isEmpty() || value == QStringLiteral("0") || value == QStringLiteral("0.0, 0.0");
}

QString mark(bool on) {
    return on ? QStringLiteral("✅") : QStringLiteral("❌");
}

} // namespace

const QString OutboundInfoRows::mapService = QStringLiteral("https://maps.google.com/");

std::vector<OutboundInfoRow> OutboundInfoRows::rows(const qcore::OutboundInfo& outbound, const Translations& t,
                                                    const std::optional<QString>& leftOut) {
    const auto& labels = t.dialogs.proxyInfo;
    const auto& ip = outbound.ipinfo();
    // Unset test data has zero seconds. The rows that depend on a test then get an empty value,
    // which the filter removes; a tested delay of 0 still shows as "0 ms".
    const bool tested = outbound.urltesttime().seconds() > 0;
    const QString testTime = tested ? QDateTime::fromSecsSinceEpoch(outbound.urltesttime().seconds())
                                          .toLocalTime()
                                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    : QString();
    // The ".0" added to whole numbers is what makes unset coordinates read "0.0, 0.0", the form
    // the filter looks for.
    const QString latitude = shortestDecimal(ip.latitude());
    const QString longitude = shortestDecimal(ip.longitude());
    // The third member of a row is its link and the fourth marks the exit-IP block, hence the
    // empty braces where there is no link. The order here is the order shown.
    const std::vector<OutboundInfoRow> all{
        {labels.fullTag(), QString::fromStdString(outbound.tag())},
        {labels.type(), QString::fromStdString(outbound.type())},
        {t.text(QStringLiteral("notices.proxyNotUsableLabel")), leftOut.value_or(QString())},
        {labels.testTime(), testTime},
        {labels.testDelay(), tested ? QString::number(outbound.urltestdelay()) + QStringLiteral(" ms") : QString()},
        {labels.ip(), QString::fromStdString(ip.ip()), {}, true},
        {labels.countryCode(), QString::fromStdString(ip.country_code()), {}, true},
        {labels.region(), QString::fromStdString(ip.region()), {}, true},
        {labels.city(), QString::fromStdString(ip.city()), {}, true},
        {labels.asn(), QString::number(ip.asn()), {}, true},
        {labels.organization(), QString::fromStdString(ip.org()), {}, true},
        {labels.location(), latitude + QStringLiteral(", ") + longitude,
         mapService + QStringLiteral("?ll=") + latitude + u',' + longitude, true},
        {labels.postalCode(), QString::fromStdString(ip.postal_code()), {}, true},
        {labels.upload(), formatBytes(outbound.upload())},
        {labels.download(), formatBytes(outbound.download())},
        {labels.isSelected(), mark(outbound.isselected())},
        {labels.isGroup(), mark(outbound.isgroup())},
        {labels.isSecure(), tested ? mark(outbound.issecure()) : QString()},
        {labels.port(), QString::number(outbound.port())},
        {labels.host(), QString::fromStdString(outbound.host())},
    };
    std::vector<OutboundInfoRow> shown;
    for (const OutboundInfoRow& row : all) {
        if (!isEmptyValue(row.value))
            shown.push_back(row);
    }
    return shown;
}

// Divides by 1024 until the value is below 1024 or the units run out: 5242880 is divided twice and
// gives "5.0 MB", while 2048 TB stays "2048.000 TB". Zero and negative counts all read "0 B".
QString OutboundInfoRows::formatBytes(qint64 bytes) {
    if (bytes < 1)
        return QStringLiteral("0 B");
    static constexpr std::array<const char*, 5> units{"B", "KB", "MB", "GB", "TB"};
    // Indexed by the same `unit` as `units`, so the two arrays must keep equal length and order.
    static constexpr std::array<int, 5> decimals{0, 0, 1, 3, 3};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    return QString::number(value, 'f', decimals[unit]) + u' ' + QLatin1String(units[unit]);
}

QString OutboundInfoRows::shortestDecimal(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Only plain whole numbers get the suffix: 50 becomes "50.0", while exponent forms such as
    // "1e+20", "nan" and "inf" stay as they are.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace zelno
