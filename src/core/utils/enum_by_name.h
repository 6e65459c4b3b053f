#pragma once

// Reading a stored enumeration value back from its name.

#include <QStringView>
#include <optional>
#include <ranges>

namespace zelno {

// The value among `values` whose name (its `nameOf`) is `name`, if any.
template <std::ranges::input_range Values>
std::optional<std::ranges::range_value_t<Values>> enumByName(const Values& values, QStringView name) {
    for (const auto value : values) {
        if (nameOf(value) == name)
            return value;
    }
    return std::nullopt;
}

} // namespace zelno
