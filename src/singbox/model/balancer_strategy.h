/*
 * Describes the balancing strategies as a compile-time table, one row of texts per enumerator, and
 * gives callers two thin wrappers over the generic option-enum helpers.
 */
#pragma once

#include "singbox/model/option_enum.h"

namespace zelno {

enum class BalancerStrategy { roundRobin, consistentHash, stickySession };

template <> struct OptionEnumTraits<BalancerStrategy> {
    static constexpr std::string_view typeName = "BalancerStrategy";
    static constexpr bool storedByKey = true;
    static constexpr bool sent = true;
    static constexpr bool labelled = true;
    // The key can't be turned into the hyphenated texts by rule: stickySession pairs with
    // sticky-sessions, in the plural, so each row spells out both.
    static constexpr std::array<OptionEnumEntry<BalancerStrategy>, 3> entries{{
        {BalancerStrategy::roundRobin, "roundRobin", "round-robin", "round-robin",
         "pages.settings.routing.generalOptions.balancerStrategy.roundRobin"},
        {BalancerStrategy::consistentHash, "consistentHash", "consistent-hashing", "consistent-hashing",
         "pages.settings.routing.generalOptions.balancerStrategy.consistentHash"},
        {BalancerStrategy::stickySession, "stickySession", "sticky-sessions", "sticky-sessions",
         "pages.settings.routing.generalOptions.balancerStrategy.stickySession"},
    }};
    // Rows out of enum order stop the build; a new strategy needs its row at the matching position
    // and a larger array size.
    static_assert(entriesInDeclarationOrder(entries));
};

inline QString textOf(BalancerStrategy value) {
    return enumText(value);
}
inline QString present(BalancerStrategy value, const TextLookup& texts) {
    return presentLabel(value, texts);
}

} // namespace zelno
