/*
 * Ties each TUN stack enumerator to its words in a compile-time table, which the shared option
 * enum helpers use; textOf gets its result from enumText.
 */
#pragma once

#include "singbox/model/option_enum.h"

namespace zelno {

// The TUN stack; pickers show the name itself, so it has no label.
enum class TunImplementation { mixed, system, gvisor };

template <> struct OptionEnumTraits<TunImplementation> {
    static constexpr std::string_view typeName = "TunImplementation";
    static constexpr bool storedByKey = false;
    static constexpr bool sent = true;
    static constexpr bool labelled = false;
    // The count is part of the type, so a new enumerator needs both a new row and a larger number.
    static constexpr std::array<OptionEnumEntry<TunImplementation>, 3> entries{{
        {TunImplementation::mixed, "mixed", "mixed", "mixed", {}},
        {TunImplementation::system, "system", "system", "system", {}},
        {TunImplementation::gvisor, "gvisor", "gvisor", "gvisor", {}},
    }};
    // Stops the build when the rows fail the order check, so put a new row at the same position as
    // its enumerator.
    static_assert(entriesInDeclarationOrder(entries));
};

inline QString textOf(TunImplementation value) {
    return enumText(value);
}

} // namespace zelno
