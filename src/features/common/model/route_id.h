#pragma once

#include <QString>
#include <map>
#include <optional>

namespace zelno {

// The routes of the app by kind; each has one name in the route tables (see nameOf).
enum class RouteId {
    home,
    proxies,
    profiles,
    profileDetails,
    settings,
    general,
    routingOptions,
    rule,
    genericList,
    perAppProxy,
    dnsOptions,
    inboundOptions,
    tlsTricks,
    chainOptions,
    logs,
    about,
    intro,
};

using RouteParameters = std::map<QString, QString>;

// "profileDetails"
QString nameOf(RouteId route);
// The route of a table name; none for a name no route has.
std::optional<RouteId> routeIdNamed(const QString& name);

} // namespace zelno
