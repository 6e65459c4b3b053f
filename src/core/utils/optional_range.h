#pragma once

#include "core/localization/text_lookup.h"

#include <QHashFunctions>
#include <QString>
#include <expected>
#include <optional>

namespace zelno {

// A range of integers whose ends may each be missing, written the way a user types it: "10-30", "100" or "".
struct OptionalRange {
    std::optional<int> min;
    std::optional<int> max;

    // One number gives `min`, two joined by "-" give both (in any order), the empty text the empty range when
    // `allowEmpty`. Negative ends cannot be written. The error names what was wrong.
    static std::expected<OptionalRange, QString> parse(const QString& text, bool allowEmpty = false);
    static std::optional<OptionalRange> tryParse(const QString& text, bool allowEmpty = false);

    // The present ends joined by "-", `min` first; "" when neither is present.
    QString format() const;
    // format(), or "common.notSet" when that is empty.
    QString present(const TextLookup& t) const;

    friend bool operator==(const OptionalRange&, const OptionalRange&) = default;
};

// "OptionalRange(min: 10, max: null)"
QString textOf(const OptionalRange& range);

size_t qHash(const OptionalRange& range, size_t seed = 0);

} // namespace zelno

template <> struct std::hash<zelno::OptionalRange> {
    size_t operator()(const zelno::OptionalRange& range) const noexcept { return zelno::qHash(range); }
};
