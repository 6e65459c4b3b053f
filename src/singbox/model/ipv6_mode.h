/*
 * Maps four IPv6 modes to the strategy words that are both stored and sent, and to label keys for
 * display, through the shared table helpers of option_enum.h.
 */
#pragma once

#include "singbox/model/option_enum.h"

namespace zelno {

// Sent to the core as the domain strategy it implies, so its keys are strategy words.
enum class IPv6Mode { disable, enable, prefer, only };

template <> struct OptionEnumTraits<IPv6Mode> {
    static constexpr std::string_view typeName = "IPv6Mode";
    static constexpr bool storedByKey = true;
    static constexpr bool sent = true;
    static constexpr bool labelled = true;
    // The words differ from the names: enable is stored and sent as "prefer_ipv4", and reading
    // "prefer_ipv4" back gives enable again. Two rows must not share a word, since the lookups
    // return the first match.
    static constexpr std::array<OptionEnumEntry<IPv6Mode>, 4> entries{{
        {IPv6Mode::disable, "disable", "ipv4_only", "ipv4_only",
         "pages.settings.routing.generalOptions.ipv6Modes.disable"},
        {IPv6Mode::enable, "enable", "prefer_ipv4", "prefer_ipv4",
         "pages.settings.routing.generalOptions.ipv6Modes.enable"},
        {IPv6Mode::prefer, "prefer", "prefer_ipv6", "prefer_ipv6",
         "pages.settings.routing.generalOptions.ipv6Modes.prefer"},
        {IPv6Mode::only, "only", "ipv6_only", "ipv6_only", "pages.settings.routing.generalOptions.ipv6Modes.only"},
    }};
    static_assert(entriesInDeclarationOrder(entries));
};

inline QString textOf(IPv6Mode value) {
    return enumText(value);
}
inline QString present(IPv6Mode value, const TextLookup& texts) {
    return presentLabel(value, texts);
}

} // namespace zelno
