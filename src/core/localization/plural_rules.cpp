/*
 * Chooses the plural category of a count from the language tag, and the category to try next when
 * a catalogue lacks that form. Rules work on the count's magnitude, so -1 takes the same form as
 * 1, and zero is settled before any language rule.
 */
#include "core/localization/plural_rules.h"

#include <array>

namespace zelno {

namespace {

// Indexed by the enum's value in both directions, so the order must stay that of PluralCategory.
constexpr std::array categoryNames = {u"zero", u"one", u"two", u"few", u"many", u"other"};

bool inRange(quint64 value, quint64 low, quint64 high) {
    return value >= low && value <= high;
}

// |count| without overflow: the smallest 64-bit count has no positive counterpart of its own type.
quint64 magnitude(qint64 count) {
    // Unsigned arithmetic wraps: -5 converts to 2^64 - 5, and zero minus that is 5.
    return count < 0 ? 0 - static_cast<quint64>(count) : static_cast<quint64>(count);
}

} // namespace

PluralCategory pluralCategory(QStringView tag, qint64 count) {
    const quint64 n = magnitude(count);
    if (n == 0)
        return PluralCategory::zero;
    const quint64 mod10 = n % 10;
    const quint64 mod100 = n % 100;
    if (tag == u"ar") {
        if (n == 1)
            return PluralCategory::one;
        if (n == 2)
            return PluralCategory::two;
        // The last two digits decide: 103 is few and 111 is many, while 100, 101 and 102 fall
        // through to other.
        if (inRange(mod100, 3, 10))
            return PluralCategory::few;
        if (inRange(mod100, 11, 99))
            return PluralCategory::many;
        return PluralCategory::other;
    }
    if (tag == u"ru") {
        // The teens are exceptions: 21 is one but 11 is many, and 22 is few but 12 is many.
        if (mod10 == 1 && mod100 != 11)
            return PluralCategory::one;
        if (inRange(mod10, 2, 4) && !inRange(mod100, 12, 14))
            return PluralCategory::few;
        if (mod10 == 0 || inRange(mod10, 5, 9) || inRange(mod100, 11, 14))
            return PluralCategory::many;
        return PluralCategory::other;
    }
    if (tag == u"fr" || tag == u"pt") {
        if (n == 1)
            return PluralCategory::one;
        // Zero has already returned, so only whole millions match: 2000000 is many, 1500000 is
        // other.
        if (n % 1'000'000 == 0)
            return PluralCategory::many;
        return PluralCategory::other;
    }
    if (tag == u"id" || tag == u"zh")
        return PluralCategory::other;
    return n == 1 ? PluralCategory::one : PluralCategory::other;
}

// A chain of fallbacks ends at other, which has none: French zero leads to one, then to other,
// then to nothing.
std::optional<PluralCategory> fallbackCategory(QStringView tag, PluralCategory missing) {
    if (missing == PluralCategory::other)
        return std::nullopt;
    if (missing == PluralCategory::zero && tag == u"fr")
        return PluralCategory::one;
    return PluralCategory::other;
}

QString pluralCategoryName(PluralCategory category) {
    return QString::fromUtf16(categoryNames[static_cast<std::size_t>(category)]);
}

std::optional<PluralCategory> pluralCategoryFromName(QStringView name) {
    for (std::size_t i = 0; i < categoryNames.size(); ++i)
        if (name == QStringView(categoryNames[i]))
            return static_cast<PluralCategory>(i);
    return std::nullopt;
}

} // namespace zelno
