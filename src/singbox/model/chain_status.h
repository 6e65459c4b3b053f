/*
 * Binds a three-value enumeration to its names and core words in one compile-time table, which the
 * generic helpers of option_enum.h index by value.
 */
#pragma once

#include "singbox/model/option_enum.h"

namespace zelno {

// Which chain level is switched on. Stored by name, sent under its own word.
enum class ChainStatus { off, extraSecurity, unblocker };

template <> struct OptionEnumTraits<ChainStatus> {
    static constexpr std::string_view typeName = "ChainStatus";
    // Reading and writing the store go through the name column, so extraSecurity is kept as
    // "extraSecurity" while the core gets "extra_security".
    static constexpr bool storedByKey = false;
    static constexpr bool sent = true;
    static constexpr bool labelled = false;
    static constexpr std::array<OptionEnumEntry<ChainStatus>, 3> entries{{
        {ChainStatus::off, "off", "off", "off", {}},
        {ChainStatus::extraSecurity, "extraSecurity", "extraSecurity", "extra_security", {}},
        {ChainStatus::unblocker, "unblocker", "unblocker", "unblocker", {}},
    }};
    static_assert(entriesInDeclarationOrder(entries));
};

inline QString textOf(ChainStatus value) {
    return enumText(value);
}

} // namespace zelno
