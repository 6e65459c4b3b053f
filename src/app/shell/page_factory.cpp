/*
 * Turns a matched route into its page widget. create looks the route's name up in the composition
 * and calls the page function found there, or else builds a TitlePage with the key from titleKey.
 * BranchStack and RootHost call it and place the result in their own layouts.
 */
#include "app/shell/page_factory.h"

#include "ui/title_page.h"

namespace zelno {

// The table is built on the first call and kept. A name that is not in it falls back to the
// application title's key.
QString PageFactory::titleKey(const QString& routeName) {
    static const std::map<QString, QString> keys{
        {QStringLiteral("home"), QStringLiteral("pages.home.title")},
        {QStringLiteral("proxies"), QStringLiteral("pages.proxies.title")},
        {QStringLiteral("profiles"), QStringLiteral("pages.profiles.title")},
        {QStringLiteral("profileDetails"), QStringLiteral("pages.profileDetails.title")},
        {QStringLiteral("settings"), QStringLiteral("pages.settings.title")},
        {QStringLiteral("general"), QStringLiteral("pages.settings.general.title")},
        {QStringLiteral("routingOptions"), QStringLiteral("pages.settings.routing.title")},
        {QStringLiteral("rule"), QStringLiteral("pages.settings.routing.routeRule.rule.title")},
        {QStringLiteral("genericList"), QStringLiteral("pages.settings.routing.routeRule.rule.title")},
        {QStringLiteral("perAppProxy"), QStringLiteral("pages.settings.routing.generalOptions.perAppProxy.title")},
        {QStringLiteral("dnsOptions"), QStringLiteral("pages.settings.dns.title")},
        {QStringLiteral("inboundOptions"), QStringLiteral("pages.settings.inbound.title")},
        {QStringLiteral("tlsTricks"), QStringLiteral("pages.settings.tlsTricks.title")},
        {QStringLiteral("chainOptions"), QStringLiteral("pages.settings.chain.title")},
        {QStringLiteral("logs"), QStringLiteral("pages.logs.title")},
        {QStringLiteral("about"), QStringLiteral("pages.about.title")},
        {QStringLiteral("intro"), QStringLiteral("intro.banner")},
    };
    const auto found = keys.find(routeName);
    return found == keys.end() ? QStringLiteral("common.appTitle") : found->second;
}

QWidget* PageFactory::create(const Composition& composition, const RouteMatch& match, ProviderContainer& container,
                             std::function<void()> goBack) {
    const auto id = routeIdNamed(match.name());
    // A name without an id yields the map's end, so it takes the same path as an id without a
    // page.
    const auto found = id ? composition.pages.find(*id) : composition.pages.end();
    // The entry must hold a callable, since calling an empty std::function throws. goBack is moved
    // only on this returning path, so the code below can still use it.
    if (found != composition.pages.end())
        return found->second(match, container, std::move(goBack));
    // The last argument is false for a chain of one route and true from two routes on.
    auto* page = new TitlePage(container, titleKey(match.name()), match.chain.size() > 1);
    QObject::connect(page, &TitlePage::backRequested, page, [goBack] { goBack(); });
    return page;
}

} // namespace zelno
