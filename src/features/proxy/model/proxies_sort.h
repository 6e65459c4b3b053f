#pragma once

#include "core/localization/text_lookup.h"

#include <QString>
#include <array>
#include <optional>

namespace zelno {

// How the proxies page orders a group's items; stored by name.
enum class ProxiesSort { unsorted, name, delay, usage };

inline constexpr std::array<ProxiesSort, 4> allProxiesSorts{ProxiesSort::unsorted, ProxiesSort::name,
                                                            ProxiesSort::delay, ProxiesSort::usage};

// "unsorted", "name", "delay" or "usage".
QString nameOf(ProxiesSort sort);
std::optional<ProxiesSort> proxiesSortByName(QStringView name);
// "ProxiesSort.delay"
QString textOf(ProxiesSort sort);
// The sort menu's label: "Default", "Alphabetically", "By delay", "By usage".
QString present(ProxiesSort sort, const TextLookup& t);

} // namespace zelno
