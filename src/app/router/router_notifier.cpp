/*
 * Connects the router to the app's providers. The route table is derived from the layout class and
 * the profile state, and the router is built once with callbacks that read the container when the
 * redirect asks. Later changes to the table, incoming links and the completed intro reach that
 * same router through listeners, so it keeps its location and branch history. Leaving a rule page
 * goes through autoSaveRule(), which the router awaits as an exit hook.
 */
#include "app/router/router_notifier.h"

#include "core/links/masked_link.h"
#include "core/localization/locale_preferences.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/preferences/preferences.h"
#include "core/utils/detach.h"
#include "features/common/notifier/active_breakpoint_notifier.h"
#include "features/common/notifier/bottom_sheets_notifier.h"
#include "features/profile/data/active_profile.h"
#include "features/route_rules/notifier/rule_notifier.h"
#include "state/scheduler.h"

#include <QUrl>

namespace zelno {

namespace {

std::optional<bool> currentHasAnyProfile(ProviderContainer& container) {
    // The state is held in a local because valueOrNull() returns a pointer into it. A missing
    // value stays none, so the redirect can tell "not known yet" from "no profiles".
    const auto state = container.read(hasAnyProfileProvider);
    const bool* value = state.valueOrNull();
    return value ? std::optional<bool>(*value) : std::nullopt;
}

// Names the link without its query and fragment, where a link to download and its tokens would be.
QCoro::Task<> tellLinkNotOpened(ProviderContainer* container, QString link) {
    // The link can arrive before the translations are loaded, so the toast waits for them.
    const auto translations = co_await container->future(translationsProvider);
    const QString shown =
        QUrl(link, QUrl::TolerantMode).toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    container->read(inAppNotificationControllerProvider)
        ->showErrorToast(translations->text(
            QStringLiteral("notices.linkNotOpened"),
            {{QStringLiteral("link"), shown},
             {QStringLiteral("example"), QStringLiteral("zelno://import/https://provider.example/sub")}}));
}

} // namespace

RouteTable RoutingConfigNotifier::build(Ref& ref) {
    const std::optional<bool> isMobile = ref.watch(isMobileBreakpointProvider);
    bool showProfiles = false;
    // An unknown layout also differs from true, so profiles are watched then as well. In the
    // mobile layout they are not, and a profile change does not rebuild the table.
    if (isMobile != true) {
        const auto hasAny = ref.watch(hasAnyProfileProvider);
        // No value yet counts as no profiles; the watch rebuilds the table once one arrives.
        showProfiles = hasAny.valueOrNull() && *hasAny.valueOrNull();
    }
    if (!isMobile)
        return RouteTable::loading();
    return RouteTable::build(*isMobile, showProfiles);
}

std::shared_ptr<Router> RouterNotifier::build(Ref& ref) {
    // The closures below keep this raw pointer, so the container must outlive the router.
    ProviderContainer* container = &ref.container();
    Router::Environment environment{
        .introCompleted = [container] { return container->read(Preferences::introCompleted); },
        .hasAnyProfile = [container] { return currentHasAnyProfile(*container); },
        .openAddProfile =
            [container](const QString& link) {
                container->notifier(bottomSheetsNotifierProvider).showAddProfile(link, true);
            },
        .linkNotOpened =
            [container](const QString& link) {
                detach(tellLinkNotOpened(container, link), QStringLiteral("telling of a link not opened"));
            },
    };
    // Read and not watched: watching would build a new router on a table change and lose its
    // location, hooks and branch history.
    auto router = std::make_shared<Router>(ref.read(routingConfigNotifierProvider), std::move(environment));
    // The last path segment is the order: a location ending in "/3" passes "3".
    router->setExitHook(QStringLiteral("rule"), [container](const RouteMatch&, const MatchedRoute& route) {
        return autoSaveRule(container, route.location.section(u'/', -1));
    });
    // Must come before the link listener, which can fire at once and refresh the stored location;
    // without this call that location would still be empty.
    router->go(Router::initialLocation(defaultRoute));
    ref.read(navigationProvider)->attach(router);

    // Weak, so the listeners do not prolong the router's life.
    std::weak_ptr<Router> weak = router;
    ref.listen(routingConfigNotifierProvider, [weak](const RouteTable*, const RouteTable& table) {
        if (auto live = weak.lock())
            live->setTable(table);
    });
    // Fired at once: the link of a cold start is already the stream's value when listening begins.
    ref.listen(
        myAppLinksProvider,
        [weak](const AsyncValue<AppLink>* previous, const AsyncValue<AppLink>& next) {
            auto live = weak.lock();
            if (!live)
                return;
            // Only an error with no value before it is raised.
            if (next.isError() && !(previous && previous->hasValue())) {
                // Not handled here: it surfaces through the event loop to the uncaught-error hook.
                Scheduler::current().defer([error = next.error()] { std::rethrow_exception(error); });
                return;
            }
            if (next.isData())
                live->deliverDeepLink(next.requireValue().link);
        },
        true);
    // The new value is not passed on: the refresh makes the redirect read it through the
    // environment.
    ref.listen(Preferences::introCompleted, [weak](const bool*, const bool&) {
        if (auto live = weak.lock())
            live->refresh();
    });
    return router;
}

QString textOf(const std::shared_ptr<Router>& router) {
    if (!router)
        return QStringLiteral("null");
    // The location can carry a link handed over from outside, with its credentials.
    return QStringLiteral("Router(") +
           (router->current() ? maskedLink(router->current()->location) : QStringLiteral("error")) + u')';
}

QCoro::Task<bool> autoSaveRule(ProviderContainer* container, QString orderId) {
    // The order is a string taken by value, since the caller's temporary is gone once this
    // suspends.
    const auto translations = co_await container->future(translationsProvider);
    const std::optional<int> order = parseOrderId(orderId);
    // A new rule has no order and an unedited one has nothing to save, so both leave at once
    // without a toast.
    if (!order || !container->read(isRuleEditedProvider(order)))
        co_return true;
    // Listened to while it saves, so the auto-dispose rule notifier stays.
    const auto keep = container->listen(ruleNotifierProvider(order), [](const auto*, const auto&) {});
    // The reference stays valid across the await because `keep` holds the notifier.
    auto& rule = container->notifier(ruleNotifierProvider(order));
    co_await rule.save();
    // Reached only after the save has finished. An exception from it skips the toast and goes to
    // the router's hook loop, which logs it and stays on the page.
    container->read(inAppNotificationControllerProvider)->showSuccessToast(translations->common.msg.autoSave.success());
    co_return true;
}

} // namespace zelno

// The header uses the same macros with extern as first argument; here it is left empty. The types
// are fully qualified because this is outside the namespace.
ZELNO_STATE_INSTANCES(, zelno::RouteTable)
ZELNO_NOTIFIER_PROVIDER_INSTANCES(, zelno::RoutingConfigNotifier)
ZELNO_STATE_INSTANCES(, std::shared_ptr<zelno::Router>)
ZELNO_NOTIFIER_PROVIDER_INSTANCES(, zelno::RouterNotifier)
