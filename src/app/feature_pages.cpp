/*
 * Connects the shell to the feature widgets by storing factories: pages under a route name, sheets
 * under the index of their request kind, and two widgets for the footer. The factories written
 * here build nothing until they are called, and then make a new widget that reads from the
 * container passed in. A page's back signal is passed on to the goBack function its factory
 * received. Route names are plain strings, so a name used here has to equal the one in the route
 * table.
 */
#include "app/feature_pages.h"

#include "app/router/router_notifier.h"
#include "app/shell/adaptive_layout.h"
#include "app/shell/page_factory.h"
#include "features/about/view/about_page.h"
#include "features/chain/view/chain_options_page.h"
#include "features/common/view/widget_dialog_host.h"
#include "features/home/view/home_page.h"
#include "features/intro/view/intro_page.h"
#include "features/log/view/logs_page.h"
#include "features/per_app_proxy/view/per_app_proxy_page.h"
#include "features/profile/view/add_profile_modal.h"
#include "features/profile/view/profile_details_page.h"
#include "features/profile/view/profiles_modal.h"
#include "features/profile/view/profiles_page.h"
#include "features/proxy/view/proxies_overview_page.h"
#include "features/settings/view/dns_options_page.h"
#include "features/settings/view/general_page.h"
#include "features/settings/view/inbound_options_page.h"
#include "features/settings/view/quick_settings_modal.h"
#include "features/settings/view/settings_page.h"
#include "features/settings/view/tls_tricks_page.h"
#include "features/stats/view/side_bar_stats_overview.h"
#include "features/subscription/view/subscription_manager_widget.h"
#include "ui/modal_overlay.h"

namespace zelno {

namespace {

// A settings page made by `make(container, canGoBack)`, its back arrow wired to the router.
template <typename Make> void registerSettingsPage(const QString& route, Make make) {
    // The chain runs from the top route down to the page's own, so a size above 1 means there is a
    // parent to return to: /settings gives a chain of one and canGoBack false, /settings/general a
    // chain of two and true.
    PageFactory::set(route,
                     [make](const RouteMatch& match, ProviderContainer& container, std::function<void()> goBack) {
                         TitlePage* page = make(container, match.chain.size() > 1);
                         // With the page as context object, the connection and its copy of goBack
                         // go away together with the page.
                         QObject::connect(page, &TitlePage::backRequested, page, [goBack] { goBack(); });
                         return static_cast<QWidget*>(page);
                     });
}

void registerSettingsPages() {
    registerSettingsPage(QStringLiteral("settings"), [](ProviderContainer& container, bool canGoBack) -> TitlePage* {
        const bool isMobile = container.read(routingConfigNotifierProvider).isMobile();
        // Holds the container by reference, so the container must outlive the page; the router is
        // looked up anew at each call.
        auto go = [&container](const QString& route) { container.read(routerNotifierProvider)->goNamed(route); };
        return new SettingsPage(container, isMobile, go, canGoBack);
    });
    registerSettingsPage(QStringLiteral("general"), [](ProviderContainer& container, bool canGoBack) -> TitlePage* {
        return new GeneralPage(container, canGoBack);
    });
    registerSettingsPage(QStringLiteral("inboundOptions"),
                         [](ProviderContainer& container, bool canGoBack) -> TitlePage* {
                             return new InboundOptionsPage(container, canGoBack);
                         });
    registerSettingsPage(QStringLiteral("dnsOptions"), [](ProviderContainer& container, bool canGoBack) -> TitlePage* {
        return new DnsOptionsPage(container, canGoBack);
    });
    registerSettingsPage(QStringLiteral("tlsTricks"), [](ProviderContainer& container, bool canGoBack) -> TitlePage* {
        return new TlsTricksPage(container, canGoBack);
    });
    registerSettingsPage(QStringLiteral("chainOptions"),
                         [](ProviderContainer& container, bool canGoBack) -> TitlePage* {
                             return new ChainOptionsPage(container, canGoBack);
                         });
    // The request is made only to ask for its index, the key of this factory.
    WidgetDialogHost::setSheetContent(
        SheetRequest(sheet::QuickSettings{}).index(), [](const SheetRequest&, ProviderContainer& container) {
            // The modal's constructor wants the callback before the modal exists, so both share
            // this slot: the callback captures it empty, and the modal is put in right after it is
            // built. Being a QPointer, it turns null when the modal is destroyed, and the callback
            // then skips the dismissal.
            auto sheet = std::make_shared<QPointer<QWidget>>();
            auto openChainOptions = [sheet, &container] {
                if (*sheet) {
                    if (ModalOverlay* overlay = enclosingOverlay(*sheet))
                        overlay->dismiss();
                }
                // Runs even when no overlay was found, and after the dismissal, so the sheet is
                // told to close before the route changes.
                container.read(routerNotifierProvider)->goNamed(QStringLiteral("chainOptions"));
            };
            auto* modal = new QuickSettingsModal(container, openChainOptions);
            *sheet = modal;
            return static_cast<QWidget*>(modal);
        });
}

} // namespace

void registerFeaturePages() {
    registerSettingsPages();
    IntroPage::registerRoute();
    AboutPage::registerRoute();
    HomePage::registerRoute();
    ProxiesOverviewPage::registerRoute();
    LogsPage::registerRoute();
    ProfilesPage::registerRoute();
    PageFactory::set(QStringLiteral("perAppProxy"),
                     [](const RouteMatch& match, ProviderContainer& container, std::function<void()> goBack) {
                         auto* page = new PerAppProxyPage(container, match.chain.size() > 1);
                         QObject::connect(page, &TitlePage::backRequested, page, [goBack] { goBack(); });
                         return static_cast<QWidget*>(page);
                     });
    PageFactory::set(QStringLiteral("profileDetails"),
                     [](const RouteMatch& match, ProviderContainer& container, std::function<void()> goBack) {
                         // The id is the path segment that filled :id, already percent-decoded.
                         // The page gets goBack directly as well as through its back signal.
                         auto* page = new ProfileDetailsPage(container, match.parameter(QStringLiteral("id")), goBack);
                         QObject::connect(page, &TitlePage::backRequested, page, [goBack] { goBack(); });
                         return static_cast<QWidget*>(page);
                     });
    ProfilesModal::registerSheet();
    AddProfileModal::registerSheet();
    AdaptiveLayout::setFooterContent(
        [](ProviderContainer& container) -> QWidget* { return new SubscriptionManagerWidget(container); },
        [](ProviderContainer& container) -> QWidget* { return new SideBarStatsOverview(container); });
}

} // namespace zelno
