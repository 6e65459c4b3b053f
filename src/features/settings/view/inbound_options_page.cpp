/*
 * Builds the inbound settings: choices for the service mode and TUN implementation, a strict route
 * switch, two port rows and the LAN sharing row. Each row is bound to its own preference through
 * the container, and nothing here links one row to another, so picking a service mode does not
 * hide or disable the TUN rows. The add calls fix the order on screen.
 */
#include "features/settings/view/inbound_options_page.h"

#include "features/settings/data/config_options.h"
#include "features/settings/view/choice_preference_widget.h"
#include "features/settings/view/lan_sharing_preference_widget.h"
#include "features/settings/view/setting_icons.h"
#include "features/settings/view/switch_preference_widget.h"
#include "features/settings/view/switch_tile.h"
#include "features/settings/view/value_preference_widget.h"

namespace zelno {

InboundOptionsPage::InboundOptionsPage(ProviderContainer& container, bool canGoBack, QWidget* parent)
    : SettingsListPage(container, QStringLiteral("pages.settings.inbound.title"), canGoBack, parent) {
    setObjectName(QStringLiteral("inboundOptionsPage"));
    add(new ChoicePreferenceWidget<ServiceMode, QString>(
        container, ConfigOptions::serviceMode, SettingIcon::tune,
        {.title = [](const Translations& t) { return t.pages.settings.inbound.serviceMode(); },
         .choices = {ServiceMode::proxy, ServiceMode::systemProxy, ServiceMode::tun},
         .presentChoice = [](const ServiceMode& mode, const Translations& t) { return present(mode, t); }}));
    add(SwitchTile::of(
        container, SettingIcon::mergeType, [](const Translations& t) { return t.pages.settings.inbound.strictRoute(); },
        {}, ConfigOptions::strictRoute));
    // The labels are the plain enum names, the same in every language, unlike the service mode
    // above, whose labels come from the translations.
    add(new ChoicePreferenceWidget<TunImplementation, QString>(
        container, ConfigOptions::tunImplementation, SettingIcon::layers,
        {.title = [](const Translations& t) { return t.pages.settings.inbound.tunImplementation(); },
         .choices = {TunImplementation::mixed, TunImplementation::system, TunImplementation::gvisor},
         .presentChoice =
             [](const TunImplementation& implementation, const Translations&) {
                 const std::string_view name = enumName(implementation);
                 return QString::fromLatin1(name.data(), qsizetype(name.size()));
             }}));
    auto* mixedPort = add(new ValuePreferenceWidget<qint64>(
        container, ConfigOptions::mixedPort, SettingIcon::hub,
        {.title = [](const Translations& t) { return t.pages.settings.inbound.mixedPort(); },
         .input = SettingTileActions::portInput}));
    // The port number and its on/off state are two separate preferences. The row is bound to the
    // number and the trailing switch to the flag, so this row can show a number while its port is
    // switched off. The direct port below follows the same pattern.
    mixedPort->setTrailing(new SwitchPreferenceWidget(container, ConfigOptions::enableMixedPort));
    auto* directPort = add(new ValuePreferenceWidget<qint64>(
        container, ConfigOptions::directPort, SettingIcon::hub,
        {.title = [](const Translations& t) { return t.pages.settings.inbound.directPort(); },
         .input = SettingTileActions::portInput}));
    directPort->setTrailing(new SwitchPreferenceWidget(container, ConfigOptions::enableDirectPort));
    // This row is a tile with a line of buttons under it. The height that add() sets is a minimum,
    // so the widget can still grow to fit both.
    add(new LanSharingPreferenceWidget(container));
}

} // namespace zelno

#include "moc_inbound_options_page.cpp"
