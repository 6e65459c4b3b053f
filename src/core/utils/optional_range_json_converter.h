#pragma once

#include "core/utils/optional_range.h"

namespace zelno {

// The written form of a range in the option record and the preference store.
class OptionalRangeJsonConverter final {
public:
    OptionalRangeJsonConverter() = delete;

    static QString toJson(const OptionalRange& range) { return range.format(); }
    // The empty text is the empty range.
    static std::expected<OptionalRange, QString> fromJson(const QString& text) {
        return OptionalRange::parse(text, true);
    }
};

} // namespace zelno
