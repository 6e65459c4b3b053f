/*
 * Describes the chain modes as a compile-time table of texts, read through the same generic
 * option-enum helpers as other options.
 */
#pragma once

#include "singbox/model/option_enum.h"

namespace zelno {

// The outside service a chain level runs through.
enum class ChainMode { psiphon, warp, profile };

template <> struct OptionEnumTraits<ChainMode> {
    static constexpr std::string_view typeName = "ChainMode";
    // Key and both texts are the same word in each row here, as in warp, warp, warp; only the
    // label path differs.
    static constexpr bool storedByKey = false;
    static constexpr bool sent = true;
    static constexpr bool labelled = true;
    static constexpr std::array<OptionEnumEntry<ChainMode>, 3> entries{{
        {ChainMode::psiphon, "psiphon", "psiphon", "psiphon", "common.psiphon"},
        {ChainMode::warp, "warp", "warp", "warp", "common.warp"},
        {ChainMode::profile, "profile", "profile", "profile", "common.profile"},
    }};
    // Reordering the enum means reordering the rows too, or compilation fails.
    static_assert(entriesInDeclarationOrder(entries));
};

inline QString textOf(ChainMode value) {
    return enumText(value);
}
inline QString present(ChainMode value, const TextLookup& texts) {
    return presentLabel(value, texts);
}

} // namespace zelno
