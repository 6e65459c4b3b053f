#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace zelno {

enum class PluralCategory { zero, one, two, few, many, other };

// The cardinal category of a whole count under a language's plural tag ("en", "ar", "es", "fa", "fr", "id", "pt",
// "ru", "tr", "zh"). Zero always takes the zero category first. A tag without a rule of its own takes 0 zero, 1 one,
// everything else other.
PluralCategory pluralCategory(QStringView tag, qint64 n);

// Where a catalogue gives no form for the selected category: French zero falls to one first, everything to other.
std::optional<PluralCategory> fallbackCategory(QStringView tag, PluralCategory missing);

QString pluralCategoryName(PluralCategory category);
std::optional<PluralCategory> pluralCategoryFromName(QStringView name);

} // namespace zelno
