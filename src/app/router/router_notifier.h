#pragma once

#include "app/deep_links/my_app_links.h"
#include "app/router/route_table.h"
#include "app/router/router.h"
#include "state/providers.h"

#include <memory>

namespace zelno {

// The current route table: the loading table until the layout class is known, then the mobile or the wide one
// (with the profiles branch when a profile exists).
class RoutingConfigNotifier final : public Notifier<RouteTable> {
public:
    RouteTable build(Ref& ref) override;
};

ZELNO_STATE_INSTANCES(extern, RouteTable)
ZELNO_NOTIFIER_PROVIDER_INSTANCES(extern, RoutingConfigNotifier)
inline const auto routingConfigNotifierProvider =
    NotifierProvider<RoutingConfigNotifier>("routingConfigNotifierProvider");

// The one router, made once: it follows the route table, runs the redirect again when a link arrives or the intro
// is completed, and saves an edited rule when its page is left.
class RouterNotifier final : public Notifier<std::shared_ptr<Router>> {
public:
    // Where the platform asks the app to start; the desktop has no such route, so "/home".
    static inline QString defaultRoute = QStringLiteral("/");

    std::shared_ptr<Router> build(Ref& ref) override;
};

QString textOf(const std::shared_ptr<Router>& router);

ZELNO_STATE_INSTANCES(extern, std::shared_ptr<Router>)
ZELNO_NOTIFIER_PROVIDER_INSTANCES(extern, RouterNotifier)
inline const auto routerNotifierProvider = NotifierProvider<RouterNotifier>("routerNotifierProvider");

// Leaving a rule's page saves the rule when it was edited and says so; leaving is always allowed.
QCoro::Task<bool> autoSaveRule(ProviderContainer* container, QString orderId);

} // namespace zelno
