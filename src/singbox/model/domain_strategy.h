/*
 * Maps five strategies to their names, stored keys, core words and label keys in one compile-time
 * table, which the helpers of option_enum.h use for storing, sending and display.
 */
#pragma once

#include "singbox/model/option_enum.h"

namespace zelno {

// DNS domain strategy. `auto_` is stored and sent as the empty text.
enum class DomainStrategy { auto_, preferIpv6, preferIpv4, ipv4Only, ipv6Only };

template <> struct OptionEnumTraits<DomainStrategy> {
    static constexpr std::string_view typeName = "DomainStrategy";
    // Makes fromStored compare the third column, so "prefer_ipv6" is read back as preferIpv6 while
    // the name "preferIpv6" is not recognised.
    static constexpr bool storedByKey = true;
    static constexpr bool sent = true;
    static constexpr bool labelled = true;
    static constexpr std::array<OptionEnumEntry<DomainStrategy>, 5> entries{{
        {DomainStrategy::auto_, "auto", "", "", "pages.settings.dns.domainStrategy.auto"},
        {DomainStrategy::preferIpv6, "preferIpv6", "prefer_ipv6", "prefer_ipv6",
         "pages.settings.dns.domainStrategy.preferIpv6"},
        {DomainStrategy::preferIpv4, "preferIpv4", "prefer_ipv4", "prefer_ipv4",
         "pages.settings.dns.domainStrategy.preferIpv4"},
        {DomainStrategy::ipv4Only, "ipv4Only", "ipv4_only", "ipv4_only", "pages.settings.dns.domainStrategy.ipv4Only"},
        {DomainStrategy::ipv6Only, "ipv6Only", "ipv6_only", "ipv6_only", "pages.settings.dns.domainStrategy.ipv6Only"},
    }};
    // optionEntry uses the enumerator's number as the row index, so a row out of place would yield
    // another value's words; this stops the build instead.
    static_assert(entriesInDeclarationOrder(entries));
};

inline QString textOf(DomainStrategy value) {
    return enumText(value);
}
inline QString present(DomainStrategy value, const TextLookup& texts) {
    return presentLabel(value, texts);
}

} // namespace zelno
