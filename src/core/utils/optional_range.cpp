/*
 * Turns typed text into a range of optional ends and back. parse() splits at the hyphens and hands
 * each piece to parseInteger(), whose error text it passes on unchanged; tryParse() drops that
 * text, and present() puts a translated placeholder where format() gives nothing. parse() never
 * yields a max without a min.
 */
#include "core/utils/optional_range.h"

#include <QStringList>

namespace zelno {

namespace {

// A decimal integer, white space around it allowed.
std::expected<int, QString> parseInteger(const QString& text) {
    const QString digits = text.trimmed();
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    // The first character must be a digit or "+", whatever other sign the number parser would
    // take.
    if (!ok || digits.isEmpty() || !(digits.front().isDigit() || digits.front() == u'+'))
        return std::unexpected(QStringLiteral("Invalid number: \"") + text + u'"');
    return value;
}

QString endText(const std::optional<int>& end) {
    return end ? QString::number(*end) : QStringLiteral("null");
}

} // namespace

std::expected<OptionalRange, QString> OptionalRange::parse(const QString& text, bool allowEmpty) {
    // The hyphen is always a separator: "-5" splits into "" and "5", and the empty first piece
    // fails as a number.
    const QStringList parts = text.split(u'-');
    if (parts.size() == 1) {
        // Tested before any trimming, so a lone blank is not the empty range but an invalid
        // number.
        if (parts.first().isEmpty() && allowEmpty)
            return OptionalRange{};
        const auto min = parseInteger(parts.first());
        if (!min)
            return std::unexpected(min.error());
        return OptionalRange{*min, std::nullopt};
    }
    if (parts.size() == 2) {
        const auto min = parseInteger(parts.at(0));
        if (!min)
            return std::unexpected(min.error());
        const auto max = parseInteger(parts.at(1));
        if (!max)
            return std::unexpected(max.error());
        return OptionalRange{*min, *max};
    }
    return std::unexpected(QStringLiteral("Invalid range: ") + text);
}

std::optional<OptionalRange> OptionalRange::tryParse(const QString& text, bool allowEmpty) {
    auto range = parse(text, allowEmpty);
    return range ? std::optional(*range) : std::nullopt;
}

QString OptionalRange::format() const {
    QStringList ends;
    if (min)
        ends << QString::number(*min);
    if (max)
        ends << QString::number(*max);
    return ends.join(u'-');
}

QString OptionalRange::present(const TextLookup& t) const {
    const QString text = format();
    return text.isEmpty() ? t.text(QStringLiteral("common.notSet")) : text;
}

QString textOf(const OptionalRange& range) {
    return QStringLiteral("OptionalRange(min: ") + endText(range.min) + QStringLiteral(", max: ") + endText(range.max) +
           u')';
}

size_t qHash(const OptionalRange& range, size_t seed) {
    // Hashing has_value() beside the value keeps a missing end apart from an end of 0.
    return qHashMulti(seed, range.min.has_value(), range.min.value_or(0), range.max.has_value(), range.max.value_or(0));
}

} // namespace zelno
