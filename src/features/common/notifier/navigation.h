#pragma once

#include "features/common/model/route_id.h"
#include "state/providers.h"

#include <memory>

namespace zelno {

// What pages navigate through; the app's router is the one implementation.
class RouteNavigator {
public:
    virtual ~RouteNavigator() = default;

    // Goes to the route `route` as the current route table places it.
    virtual void goRoute(RouteId route, const RouteParameters& parameters) = 0;
};

// The router of the running app, if any: the router attaches itself when it is made. Without one, going somewhere
// does nothing.
class Navigation final {
public:
    void attach(std::shared_ptr<RouteNavigator> router) { m_router = std::move(router); }
    void go(RouteId route, const RouteParameters& parameters = {}) const {
        if (const auto router = m_router.lock())
            router->goRoute(route, parameters);
    }

private:
    std::weak_ptr<RouteNavigator> m_router;
};

QString textOf(const std::shared_ptr<Navigation>& navigation);

ZELNO_STATE_INSTANCES(extern, std::shared_ptr<Navigation>)
ZELNO_PROVIDER_INSTANCES(extern, std::shared_ptr<Navigation>)
extern const Provider<std::shared_ptr<Navigation>> navigationProvider;

} // namespace zelno
