/*
 * Builds the tables from which App gets the widget for a route, a dialog or a sheet. A page
 * function takes the route match, the provider container and a callback that goes back; plain
 * pages get theirs from page() or pageWithBack(), and those that need route parameters or
 * navigation have a function of their own. Sheet functions take the request and the container.
 * Several callbacks keep the container by reference, so it must outlive the widgets that hold
 * them.
 */
#include "app/feature_composition.h"

#include "app/router/route_table.h"
#include "app/router/router_notifier.h"
#include "features/about/view/about_page.h"
#include "features/chain/view/chain_dialogs.h"
#include "features/chain/view/chain_options_page.h"
#include "features/chain/view/quick_settings_modal.h"
#include "features/common/view/common_dialogs.h"
#include "features/home/view/home_page.h"
#include "features/intro/view/intro_page.h"
#include "features/log/view/logs_page.h"
#include "features/per_app_proxy/view/auto_apps_selection_modal.h"
#include "features/per_app_proxy/view/per_app_proxy_page.h"
#include "features/profile/view/add_profile_modal.h"
#include "features/profile/view/profile_details_page.h"
#include "features/profile/view/profile_dialogs.h"
#include "features/profile/view/profiles_modal.h"
#include "features/profile/view/profiles_page.h"
#include "features/proxy/view/proxies_overview_page.h"
#include "features/proxy/view/proxy_info_dialog.h"
#include "features/route_rules/view/generic_list_page.h"
#include "features/route_rules/view/predefined_rules_modal.h"
#include "features/route_rules/view/routing_options_page.h"
#include "features/route_rules/view/rule_page.h"
#include "features/settings/view/dns_options_page.h"
#include "features/settings/view/general_page.h"
#include "features/settings/view/inbound_options_page.h"
#include "features/settings/view/settings_page.h"
#include "features/settings/view/tls_tricks_page.h"
#include "features/stats/view/side_bar_stats_overview.h"
#include "features/subscription/view/subscription_manager_widget.h"
#include "features/updater/view/update_dialog.h"
#include "features/window/view/window_dialogs.h"
#include "ui/modal_overlay.h"

namespace zelno {

namespace {

// A page that is all of its route.
template <typename P> Composition::Page page() {
    // P must be constructible from the container alone. The match and the way back go unused, so a
    // page that needs either belongs in pageWithBack() or in its own function.
    return [](const RouteMatch&, ProviderContainer& container, std::function<void()>) -> QWidget* {
        return new P(container);
    };
}

// A page with a back arrow where its route sits below another one.
template <typename P> Composition::Page pageWithBack() {
    return [](const RouteMatch& match, ProviderContainer& container, std::function<void()> goBack) -> QWidget* {
        // The chain's length tells how deep the route sits: a chain of one passes false and shows
        // no arrow, a chain of two passes true.
        auto* made = new P(container, match.chain.size() > 1);
        // P must have TitlePage's signal. The page is also the connection's context, so the
        // connection ends with it.
        QObject::connect(made, &TitlePage::backRequested, made, [goBack] { goBack(); });
        return made;
    };
}

QWidget* settingsPage(const RouteMatch& match, ProviderContainer& container, std::function<void()> goBack) {
    // Read once while the page is made; nothing here follows a later change.
    const bool isMobile = container.read(routingConfigNotifierProvider).isMobile();
    auto go = [&container](const QString& route) {
        // The page names its targets as text, and a name that belongs to no route is ignored.
        if (const auto id = routeIdNamed(route))
            container.read(navigationProvider)->go(*id);
    };
    auto* made = new SettingsPage(container, isMobile, go, match.chain.size() > 1);
    QObject::connect(made, &TitlePage::backRequested, made, [goBack] { goBack(); });
    return made;
}

QWidget* profileDetailsPage(const RouteMatch& match, ProviderContainer& container, std::function<void()> goBack) {
    // The way back is passed in as well as connected below, so the page can leave by other means
    // than its back arrow.
    auto* made = new ProfileDetailsPage(container, match.parameter(QStringLiteral("id")), goBack);
    QObject::connect(made, &TitlePage::backRequested, made, [goBack] { goBack(); });
    return made;
}

// The rule pages, whose order id "new" stands for a new rule.
QWidget* routingOptionsPage(const RouteMatch& match, ProviderContainer& container, std::function<void()> goBack) {
    // Full decoding gives the page the plain characters: "50%25" in the query arrives as "50%".
    const QString routeRule = match.query.queryItemValue(QStringLiteral("routeRule"), QUrl::FullyDecoded);
    const auto openRule = [&container](const QString& orderId) {
        container.read(navigationProvider)->go(RouteId::rule, {{QStringLiteral("orderId"), orderId}});
    };
    // A query without routeRule gives nullopt, while one with an empty routeRule gives an empty
    // string, so the page can tell the two cases apart.
    auto* made = new RoutingOptionsPage(
        container, match.query.hasQueryItem(QStringLiteral("routeRule")) ? std::optional(routeRule) : std::nullopt,
        match.chain.size() > 1, openRule);
    QObject::connect(made, &TitlePage::backRequested, made, [goBack] { goBack(); });
    return made;
}

QWidget* rulePage(const RouteMatch& match, ProviderContainer& container, std::function<void()> goBack) {
    const QString orderId = match.parameter(QStringLiteral("orderId"));
    // The callback runs after this function has returned, so it keeps its own copy of the order
    // id. That copy is the text from the route, so "new" reaches the list page unchanged and is
    // parsed there again.
    const auto openList = [&container, orderId](RuleEnum field) {
        container.read(navigationProvider)
            ->go(RouteId::genericList,
                 {{QStringLiteral("orderId"), orderId}, {QStringLiteral("ruleEnum"), nameOf(field)}});
    };
    auto* made = new RulePage(container, parseOrderId(orderId), true, openList, goBack);
    QObject::connect(made, &TitlePage::backRequested, made, [goBack] { goBack(); });
    return made;
}

QWidget* genericListPage(const RouteMatch& match, ProviderContainer& container, std::function<void()> goBack) {
    // Reads back the name that rulePage() put into the route with nameOf(). A name that matches no
    // field falls back to the domain list below instead of failing.
    const auto field = ruleEnumByName(match.parameter(QStringLiteral("ruleEnum")));
    auto* made = new GenericListPage(container, parseOrderId(match.parameter(QStringLiteral("orderId"))),
                                     field.value_or(RuleEnum::domain), true);
    QObject::connect(made, &TitlePage::backRequested, made, [goBack] { goBack(); });
    return made;
}

// The request holds nothing this sheet uses; the parameter is there because the functions in the
// sheets table share one signature.
QWidget* predefinedRulesSheet(const SheetRequest&, ProviderContainer& container) {
    return new PredefinedRulesModal(container);
}

QWidget* profilesSheet(const SheetRequest&, ProviderContainer& container) {
    return new ProfilesModal(container);
}

QWidget* addProfileSheet(const SheetRequest& request, ProviderContainer& container) {
    // std::get throws if the request holds another kind, so this function must stay registered
    // under sheet::AddProfile.
    return new AddProfileModal(container, std::get<sheet::AddProfile>(request).url);
}

// Closes the sheet that `sheet` points to once it is set, if it is still open.
std::function<void()> sheetCloser(std::shared_ptr<QPointer<QWidget>> sheet) {
    // The pointer is read when the closer runs, not when it is made, so a closer can exist before
    // its sheet. It is null before it is set and again once the sheet is deleted, and then the
    // call does nothing, as it does for a sheet without an enclosing overlay.
    return [sheet] {
        if (*sheet) {
            if (ModalOverlay* overlay = enclosingOverlay(*sheet))
                overlay->dismiss();
        }
    };
}

// Quick settings; opening the chain options closes the sheet first.
QWidget* quickSettingsSheet(const SheetRequest&, ProviderContainer& container) {
    // The modal wants its callback at construction, and the callback needs the modal to close it.
    // Both therefore share a pointer that is filled in right after construction; until then the
    // callback would navigate without closing anything.
    auto sheet = std::make_shared<QPointer<QWidget>>();
    auto openChainOptions = [close = sheetCloser(sheet), &container] {
        close();
        container.read(navigationProvider)->go(RouteId::chainOptions);
    };
    // The callback owns its copy of the closer, and through it the shared pointer, which therefore
    // outlives this function.
    auto* modal = new QuickSettingsModal(container, openChainOptions);
    *sheet = modal;
    return modal;
}

QWidget* autoAppsSelectionSheet(const SheetRequest& request, ProviderContainer& container) {
    // The same late-filled pointer as in quickSettingsSheet(), here so that the modal can close
    // itself. The mode comes out of the request by std::get, which ties this function to
    // sheet::AutoAppsSelection.
    auto sheet = std::make_shared<QPointer<QWidget>>();
    auto* modal =
        new AutoAppsSelectionModal(container, std::get<sheet::AutoAppsSelection>(request).mode, sheetCloser(sheet));
    *sheet = modal;
    return modal;
}

} // namespace

// Makes no widget itself: the entries are functions, and a page, sheet or panel comes into being
// when its entry is called. The type in a sheet's key must be the one its function takes out of
// the request, or std::get throws when the sheet is opened. A new page needs its RouteId here as
// well as a function.
Composition featureComposition() {
    return Composition{
        .pages =
            {
                {RouteId::intro, page<IntroPage>()},
                {RouteId::home, page<HomePage>()},
                {RouteId::proxies, pageWithBack<ProxiesOverviewPage>()},
                {RouteId::profiles, page<ProfilesPage>()},
                {RouteId::logs, pageWithBack<LogsPage>()},
                {RouteId::about, pageWithBack<AboutPage>()},
                {RouteId::profileDetails, profileDetailsPage},
                {RouteId::settings, settingsPage},
                {RouteId::general, pageWithBack<GeneralPage>()},
                {RouteId::inboundOptions, pageWithBack<InboundOptionsPage>()},
                {RouteId::dnsOptions, pageWithBack<DnsOptionsPage>()},
                {RouteId::tlsTricks, pageWithBack<TlsTricksPage>()},
                {RouteId::chainOptions, pageWithBack<ChainOptionsPage>()},
                {RouteId::perAppProxy, pageWithBack<PerAppProxyPage>()},
                {RouteId::routingOptions, routingOptionsPage},
                {RouteId::rule, rulePage},
                {RouteId::genericList, genericListPage},
            },
        .dialogs =
            {
                dialogRow(confirmationDialog),
                dialogRow(okDialog),
                dialogRow(customAlertDialog),
                dialogRow(settingTextDialog),
                dialogRow(settingSliderDialog),
                dialogRow(settingInputDialog),
                dialogRow(settingPickerDialog),
                dialogRow(settingRadioDialog),
                dialogRow(settingCheckboxDialog),
                dialogRow(qrCodeDialog),
                dialogRow(actionAtClosingDialog),
                dialogRow(windowClosingDialog),
                dialogRow(noActiveProfileDialog),
                dialogRow(sortProfilesDialog),
                dialogRow(proxyInfoDialog),
                dialogRow(chainLicenseDialog),
                dialogRow(experimentalNoticeDialog),
                dialogRow(updateDialog),
            },
        .sheets =
            {
                {sheetKind<sheet::ProfilesOverview>(), profilesSheet},
                {sheetKind<sheet::AddProfile>(), addProfileSheet},
                {sheetKind<sheet::QuickSettings>(), quickSettingsSheet},
                {sheetKind<sheet::PredefinedRules>(), predefinedRulesSheet},
                {sheetKind<sheet::AutoAppsSelection>(), autoAppsSelectionSheet},
            },
        .subscription = [](ProviderContainer& container) -> QWidget* {
            // Captures nothing: the caller supplies the container, as it does for pages and
            // sheets, so the table is not bound to one container.
            return new SubscriptionManagerWidget(container);
        },
        .statistics = [](ProviderContainer& container) -> QWidget* { return new SideBarStatsOverview(container); },
    };
}

} // namespace zelno
