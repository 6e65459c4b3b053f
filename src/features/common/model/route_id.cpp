/*
 * Translates between route kinds and their table names, with both directions searching one shared
 * table so that they agree.
 */
#include "features/common/model/route_id.h"

#include <array>
#include <utility>

namespace zelno {

namespace {

// A new RouteId needs an entry here: the array's size follows from its entries, so nothing fails
// to compile when one is left out, and nameOf would return an empty string. Names must stay
// unique, because the lookup by name returns the first match.
constexpr std::array kRouteNames{
    std::pair{RouteId::home, "home"},
    std::pair{RouteId::proxies, "proxies"},
    std::pair{RouteId::profiles, "profiles"},
    std::pair{RouteId::profileDetails, "profileDetails"},
    std::pair{RouteId::settings, "settings"},
    std::pair{RouteId::general, "general"},
    std::pair{RouteId::routingOptions, "routingOptions"},
    std::pair{RouteId::rule, "rule"},
    std::pair{RouteId::genericList, "genericList"},
    std::pair{RouteId::perAppProxy, "perAppProxy"},
    std::pair{RouteId::dnsOptions, "dnsOptions"},
    std::pair{RouteId::inboundOptions, "inboundOptions"},
    std::pair{RouteId::tlsTricks, "tlsTricks"},
    std::pair{RouteId::chainOptions, "chainOptions"},
    std::pair{RouteId::logs, "logs"},
    std::pair{RouteId::about, "about"},
    std::pair{RouteId::intro, "intro"},
};

} // namespace

QString nameOf(RouteId route) {
    for (const auto& [id, name] : kRouteNames)
        if (id == route)
            return QString::fromLatin1(name);
    return {};
}

// The comparison is exact and case-sensitive: "Home" finds no route.
std::optional<RouteId> routeIdNamed(const QString& name) {
    for (const auto& [id, routeName] : kRouteNames)
        if (name == QLatin1String(routeName))
            return id;
    return std::nullopt;
}

} // namespace zelno
