/*
 * Derives a sort mode's debug text and menu label from the one string nameOf returns, so changing
 * a name there also changes the translation key that present looks up.
 */
#include "features/proxy/model/proxies_sort.h"

#include "core/utils/enum_by_name.h"

namespace zelno {

QString nameOf(ProxiesSort sort) {
    switch (sort) {
    case ProxiesSort::unsorted:
        return QStringLiteral("unsorted");
    case ProxiesSort::name:
        return QStringLiteral("name");
    case ProxiesSort::delay:
        return QStringLiteral("delay");
    case ProxiesSort::usage:
        return QStringLiteral("usage");
    }
    // Reached only by a value outside the enum; with no default case, compilers can warn about an
    // unhandled mode.
    return {};
}

std::optional<ProxiesSort> proxiesSortByName(QStringView name) {
    return enumByName(allProxiesSorts, name);
}

QString textOf(ProxiesSort sort) {
    return QStringLiteral("ProxiesSort.") + nameOf(sort);
}

QString present(ProxiesSort sort, const TextLookup& t) {
    return t.text(QStringLiteral("pages.proxies.sortOptions.") + nameOf(sort));
}

} // namespace zelno
