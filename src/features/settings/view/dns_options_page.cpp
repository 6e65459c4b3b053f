/*
 * Builds the DNS settings as five rows, each bound to its own entry in ConfigOptions, so the page
 * itself holds no values. The constructor names the page and adds the rows, and the order of the
 * add calls is the order on screen. Both domain strategy rows get their choices and labels from
 * strategy() and differ only in title and preference, so a new strategy has to be listed there
 * once.
 */
#include "features/settings/view/dns_options_page.h"

#include "features/settings/data/config_options.h"
#include "features/settings/view/choice_preference_widget.h"
#include "features/settings/view/setting_icons.h"
#include "features/settings/view/switch_tile.h"
#include "features/settings/view/value_preference_widget.h"

namespace zelno {

namespace {

// Sets just the title, the choices and the labels. The other options keep their defaults: no flag,
// no callback, and `update` true, so the row stores the pick through its preference.
ChoicePreferenceWidget<DomainStrategy, QString>::Options strategy(std::function<QString(const Translations&)> title) {
    return {.title = std::move(title),
            .choices = {DomainStrategy::auto_, DomainStrategy::preferIpv6, DomainStrategy::preferIpv4,
                        DomainStrategy::ipv4Only, DomainStrategy::ipv6Only},
            .presentChoice = [](const DomainStrategy& value, const Translations& t) { return present(value, t); }};
}

} // namespace

DnsOptionsPage::DnsOptionsPage(ProviderContainer& container, bool canGoBack, QWidget* parent)
    : SettingsListPage(container, QStringLiteral("pages.settings.dns.title"), canGoBack, parent) {
    setObjectName(QStringLiteral("dnsOptionsPage"));
    add(new ValuePreferenceWidget<QString>(
        container, ConfigOptions::remoteDnsAddress, SettingIcon::dns,
        {.title = [](const Translations& t) { return t.pages.settings.dns.remoteDns(); }}));
    add(new ChoicePreferenceWidget<DomainStrategy, QString>(
        container, ConfigOptions::remoteDnsDomainStrategy, SettingIcon::tune,
        strategy([](const Translations& t) { return t.pages.settings.dns.remoteDnsDomainStrategy(); })));
    add(SwitchTile::of(
        container, SettingIcon::dns, [](const Translations& t) { return t.pages.settings.dns.enableFakeDns(); }, {},
        ConfigOptions::enableFakeDns));
    add(new ValuePreferenceWidget<QString>(
        container, ConfigOptions::directDnsAddress, SettingIcon::dns,
        {.title = [](const Translations& t) { return t.pages.settings.dns.directDns(); }}));
    add(new ChoicePreferenceWidget<DomainStrategy, QString>(
        container, ConfigOptions::directDnsDomainStrategy, SettingIcon::tune,
        strategy([](const Translations& t) { return t.pages.settings.dns.directDnsDomainStrategy(); })));
}

} // namespace zelno

#include "moc_dns_options_page.cpp"
