#include "app/feature_pages.h"

#include "app/shell/adaptive_layout.h"
#include "features/about/view/about_page.h"
#include "features/home/view/home_page.h"
#include "features/intro/view/intro_page.h"
#include "features/log/view/logs_page.h"
#include "features/profile/view/add_profile_modal.h"
#include "features/profile/view/profiles_modal.h"
#include "features/profile/view/profiles_page.h"
#include "features/proxy/view/proxies_overview_page.h"
#include "features/stats/view/side_bar_stats_overview.h"
#include "features/subscription/view/subscription_manager_widget.h"

namespace zelno {

void registerFeaturePages() {
    IntroPage::registerRoute();
    AboutPage::registerRoute();
    HomePage::registerRoute();
    ProxiesOverviewPage::registerRoute();
    LogsPage::registerRoute();
    ProfilesPage::registerRoute();
    ProfilesModal::registerSheet();
    AddProfileModal::registerSheet();
    AdaptiveLayout::setFooterContent(
        [](ProviderContainer& container) -> QWidget* { return new SubscriptionManagerWidget(container); },
        [](ProviderContainer& container) -> QWidget* { return new SideBarStatsOverview(container); });
}

} // namespace zelno
