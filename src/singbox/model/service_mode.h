/*
 * Ties each service mode to its texts and label keys in one constexpr table, which the option-enum
 * helpers find through the enum's type. The inline functions hand them a value and, for labels,
 * the caller's TextLookup. A new mode therefore needs an enumerator, a row and a larger array
 * size.
 */
#pragma once

#include "singbox/model/option_enum.h"

namespace zelno {

// How traffic reaches the core. Never sent itself: the record carries the two switches derived from it.
enum class ServiceMode { proxy, systemProxy, tun };

template <> struct OptionEnumTraits<ServiceMode> {
    static constexpr std::string_view typeName = "ServiceMode";
    static constexpr bool storedByKey = true;
    static constexpr bool sent = false;
    static constexpr bool labelled = true;
    // A row's two words can differ, as "tun" and "vpn" do, so one cannot stand in for the other.
    static constexpr std::array<OptionEnumEntry<ServiceMode>, 3> entries{{
        {ServiceMode::proxy,
         "proxy",
         "proxy",
         {},
         "pages.settings.inbound.serviceModes.proxy",
         "pages.settings.inbound.shortServiceModes.proxy"},
        {ServiceMode::systemProxy,
         "systemProxy",
         "system-proxy",
         {},
         "pages.settings.inbound.serviceModes.systemProxy",
         "pages.settings.inbound.shortServiceModes.systemProxy"},
        {ServiceMode::tun,
         "tun",
         "vpn",
         {},
         "pages.settings.inbound.serviceModes.tun",
         "pages.settings.inbound.shortServiceModes.tun"},
    }};
    // Fails the build when rows and enumerators fall out of step, so reorder both together.
    static_assert(entriesInDeclarationOrder(entries));
};

inline QString textOf(ServiceMode value) {
    return enumText(value);
}
inline QString present(ServiceMode value, const TextLookup& texts) {
    return presentLabel(value, texts);
}
// Resolves the row's short key itself, where present leaves the lookup to presentLabel.
inline QString presentShort(ServiceMode value, const TextLookup& texts) {
    return texts.text(QString::fromUtf8(optionEntry(value).shortLabelKey));
}

} // namespace zelno
