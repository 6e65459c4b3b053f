#pragma once

#include "features/proxy/model/proxies_sort.h"
#include "qcore.pb.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelno {

// Orders the items of a group for a sort mode. Every mode but unsorted puts groups before plain outbounds; then
// name: tags by UTF-16 code units, no locale rules; delay: ascending, untested (0) last; usage: upload plus download,
// descending. A strict weak ordering (unsorted: everything is equal), so std::sort may use it.
class OutboundComparator final {
public:
    explicit OutboundComparator(ProxiesSort sort)
        : m_sort(sort) {}

    bool operator()(const qcore::OutboundInfo& a, const qcore::OutboundInfo& b) const;

    // Negative, zero or positive as UTF-8 text `a` sorts before, with or after `b` compared by UTF-16 code units.
    // An ill-formed byte counts as U+FFFD.
    static int compareByCodeUnits(std::string_view a, std::string_view b);
    // The UTF-16 code units of UTF-8 text, an ill-formed byte as U+FFFD: two of these compared as strings order
    // like compareByCodeUnits, without decoding again at every comparison.
    static std::u16string codeUnitsOf(std::string_view text);
    // Upload plus download; a sum beyond the range sticks at its end.
    static std::int64_t usageOf(const qcore::OutboundInfo& item);

private:
    ProxiesSort m_sort;
};

} // namespace zelno
