/*
 * Lists the exit regions and ties each to its name, the country code sent to the core and a label
 * key. The enumerators and the table rows run in parallel, and a region's number is its row index.
 * The helpers of option_enum.h use that index to go from value to text and scan the rows to go
 * from text back to value.
 */
#pragma once

#include "singbox/model/option_enum.h"

namespace zelno {

// Exit country asked of the Psiphon service. Stored by name, sent as the upper-case country code or "AUTO".
enum class PsiphonRegion {
    // The underscore is needed because auto is a C++ keyword; the table gives the plain name
    // "auto". Being first, it is also the value a zero-initialised region has.
    auto_,
    // From here the order follows the two-letter codes, not the English names. A new region goes
    // where its code sorts, with its row at the same place in the table. Numbers may shift, since
    // the store keeps names.
    austria,
    australia,
    belgium,
    bulgaria,
    canada,
    // Sorted by CH, hence between CA and CZ.
    switzerland,
    czechRepublic,
    germany,
    denmark,
    estonia,
    // Sorted by ES, hence after EE.
    spain,
    finland,
    france,
    unitedKingdom,
    // Sorted by HR, hence after GB and before HU.
    croatia,
    hungary,
    ireland,
    india,
    italy,
    japan,
    latvia,
    netherlands,
    norway,
    poland,
    portugal,
    romania,
    serbia,
    sweden,
    singapore,
    slovakia,
    unitedStates,
};

template <> struct OptionEnumTraits<PsiphonRegion> {
    static constexpr std::string_view typeName = "PsiphonRegion";
    // The names in the second column are what the store holds, so renaming one there makes values
    // saved under the old name unreadable.
    static constexpr bool storedByKey = false;
    static constexpr bool sent = true;
    static constexpr bool labelled = true;
    // The size must match the number of rows. Too many rows do not compile, and a missing row
    // leaves a zero-filled last entry, whose value 0 fails the order check below. Label keys end
    // in the lower-case country code, except for India, whose key ends in "kIn".
    static constexpr std::array<OptionEnumEntry<PsiphonRegion>, 32> entries{{
        {PsiphonRegion::auto_, "auto", "auto", "AUTO", "pages.settings.chain.psiphon.regions.auto"},
        {PsiphonRegion::austria, "austria", "austria", "AT", "pages.settings.chain.psiphon.regions.at"},
        {PsiphonRegion::australia, "australia", "australia", "AU", "pages.settings.chain.psiphon.regions.au"},
        {PsiphonRegion::belgium, "belgium", "belgium", "BE", "pages.settings.chain.psiphon.regions.be"},
        {PsiphonRegion::bulgaria, "bulgaria", "bulgaria", "BG", "pages.settings.chain.psiphon.regions.bg"},
        {PsiphonRegion::canada, "canada", "canada", "CA", "pages.settings.chain.psiphon.regions.ca"},
        {PsiphonRegion::switzerland, "switzerland", "switzerland", "CH", "pages.settings.chain.psiphon.regions.ch"},
        {PsiphonRegion::czechRepublic, "czechRepublic", "czechRepublic", "CZ",
         "pages.settings.chain.psiphon.regions.cz"},
        {PsiphonRegion::germany, "germany", "germany", "DE", "pages.settings.chain.psiphon.regions.de"},
        {PsiphonRegion::denmark, "denmark", "denmark", "DK", "pages.settings.chain.psiphon.regions.dk"},
        {PsiphonRegion::estonia, "estonia", "estonia", "EE", "pages.settings.chain.psiphon.regions.ee"},
        {PsiphonRegion::spain, "spain", "spain", "ES", "pages.settings.chain.psiphon.regions.es"},
        {PsiphonRegion::finland, "finland", "finland", "FI", "pages.settings.chain.psiphon.regions.fi"},
        {PsiphonRegion::france, "france", "france", "FR", "pages.settings.chain.psiphon.regions.fr"},
        {PsiphonRegion::unitedKingdom, "unitedKingdom", "unitedKingdom", "GB",
         "pages.settings.chain.psiphon.regions.gb"},
        {PsiphonRegion::croatia, "croatia", "croatia", "HR", "pages.settings.chain.psiphon.regions.hr"},
        {PsiphonRegion::hungary, "hungary", "hungary", "HU", "pages.settings.chain.psiphon.regions.hu"},
        {PsiphonRegion::ireland, "ireland", "ireland", "IE", "pages.settings.chain.psiphon.regions.ie"},
        {PsiphonRegion::india, "india", "india", "IN", "pages.settings.chain.psiphon.regions.kIn"},
        {PsiphonRegion::italy, "italy", "italy", "IT", "pages.settings.chain.psiphon.regions.it"},
        {PsiphonRegion::japan, "japan", "japan", "JP", "pages.settings.chain.psiphon.regions.jp"},
        {PsiphonRegion::latvia, "latvia", "latvia", "LV", "pages.settings.chain.psiphon.regions.lv"},
        {PsiphonRegion::netherlands, "netherlands", "netherlands", "NL", "pages.settings.chain.psiphon.regions.nl"},
        {PsiphonRegion::norway, "norway", "norway", "NO", "pages.settings.chain.psiphon.regions.no"},
        {PsiphonRegion::poland, "poland", "poland", "PL", "pages.settings.chain.psiphon.regions.pl"},
        {PsiphonRegion::portugal, "portugal", "portugal", "PT", "pages.settings.chain.psiphon.regions.pt"},
        {PsiphonRegion::romania, "romania", "romania", "RO", "pages.settings.chain.psiphon.regions.ro"},
        {PsiphonRegion::serbia, "serbia", "serbia", "RS", "pages.settings.chain.psiphon.regions.rs"},
        {PsiphonRegion::sweden, "sweden", "sweden", "SE", "pages.settings.chain.psiphon.regions.se"},
        {PsiphonRegion::singapore, "singapore", "singapore", "SG", "pages.settings.chain.psiphon.regions.sg"},
        {PsiphonRegion::slovakia, "slovakia", "slovakia", "SK", "pages.settings.chain.psiphon.regions.sk"},
        {PsiphonRegion::unitedStates, "unitedStates", "unitedStates", "US", "pages.settings.chain.psiphon.regions.us"},
    }};
    // Checks the rows against the enumerator numbers: austria must be row 1 and unitedStates row
    // 31. It looks at rows only, so an enumerator appended after unitedStates without a row would
    // pass here and then index past the table.
    static_assert(entriesInDeclarationOrder(entries));
};

// Diagnostic form, for instance "PsiphonRegion.germany"; use present for text shown to users.
inline QString textOf(PsiphonRegion value) {
    return enumText(value);
}
// Looks the row's label key up in the given texts, so the result depends on the texts passed in.
inline QString present(PsiphonRegion value, const TextLookup& texts) {
    return presentLabel(value, texts);
}

} // namespace zelno
