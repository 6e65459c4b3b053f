/*
 * Lays out the rows for TLS fragmentation, mixed SNI case and padding. The first row switches
 * fragmentation itself; the later ones are also collected in m_dependent, and one subscription to
 * the fragmentation preference enables or dims them together.
 */
#include "features/settings/view/tls_tricks_page.h"

#include "features/settings/data/config_options.h"
#include "features/settings/view/choice_preference_widget.h"
#include "features/settings/view/setting_icons.h"
#include "features/settings/view/switch_tile.h"
#include "features/settings/view/value_preference_widget.h"

#include <QGraphicsOpacityEffect>

namespace zelno {

namespace {

using RangeTile = ValuePreferenceWidget<OptionalRange, QString>;

// Options shared by the three range rows. With notSetWhenEmpty the subtitle comes from present(),
// which gets the translations; without it, from format(), which does not. The fragment size and
// sleep rows use the first, the padding size row the second.
RangeTile::Options range(std::function<QString(const Translations&)> title, bool notSetWhenEmpty) {
    RangeTile::Options options{
        .title = std::move(title),
        .input = [](QString heading) { return SettingTileActions::rangeInput(std::move(heading), false); },
    };
    options.presentValue = [notSetWhenEmpty](const OptionalRange& value, const Translations& t) {
        return notSetWhenEmpty ? value.present(t) : value.format();
    };
    return options;
}

} // namespace

TlsTricksPage::TlsTricksPage(ProviderContainer& container, bool canGoBack, QWidget* parent)
    : SettingsListPage(container, QStringLiteral("pages.settings.tlsTricks.title"), canGoBack, parent) {
    setObjectName(QStringLiteral("tlsTricksPage"));
    // Left out of m_dependent: it has to stay clickable while fragmentation is off, or this page
    // could not turn it on again.
    add(SwitchTile::of(
        container, SettingIcon::contentCut, [](const Translations& t) { return t.pages.settings.tlsTricks.enable(); },
        {}, ConfigOptions::enableTlsFragment));
    // The choices come from the preference itself, so fragmentPackets must be declared with a list
    // of possible values.
    m_dependent.push_back(add(new ChoicePreferenceWidget<QString>(
        container, ConfigOptions::fragmentPackets, SettingIcon::style,
        {.title = [](const Translations& t) { return t.pages.settings.tlsTricks.packets(); },
         .choices = *container.notifier(ConfigOptions::fragmentPackets).possibleValues(),
         .presentChoice =
             [](const QString& packets, const Translations& t) {
                 // Only this choice has a translated label; the others are shown as they are
                 // stored.
                 return packets == QStringLiteral("tlshello") ? t.pages.settings.tlsTricks.packetsTlsHello() : packets;
             }})));
    m_dependent.push_back(
        add(new RangeTile(container, ConfigOptions::tlsFragmentSize, SettingIcon::settingsEthernet,
                          range([](const Translations& t) { return t.pages.settings.tlsTricks.size(); }, true))));
    m_dependent.push_back(
        add(new RangeTile(container, ConfigOptions::tlsFragmentSleep, SettingIcon::schedule,
                          range([](const Translations& t) { return t.pages.settings.tlsTricks.sleep(); }, true))));
    m_dependent.push_back(add(SwitchTile::of(
        container, Icon::translate,
        [](const Translations& t) { return t.pages.settings.tlsTricks.mixedSniCase.enable(); }, {},
        ConfigOptions::enableTlsMixedSniCase)));
    m_dependent.push_back(add(SwitchTile::of(
        container, SettingIcon::layers,
        [](const Translations& t) { return t.pages.settings.tlsTricks.padding.enable(); }, {},
        ConfigOptions::enableTlsPadding)));
    m_dependent.push_back(add(
        new RangeTile(container, ConfigOptions::tlsPaddingSize, SettingIcon::settingsEthernet,
                      range([](const Translations& t) { return t.pages.settings.tlsTricks.padding.size(); }, false))));
    // Subscribed after the rows are added, so that the listener finds the whole list.
    m_fragment = container.listen(
        ConfigOptions::enableTlsFragment,
        [this](const bool*, const bool& on) {
            for (QWidget* row : m_dependent) {
                // Disabling a row also disables its child widgets, so the switch inside stops
                // taking clicks too.
                row->setEnabled(on);
                // Dimmed as a whole, the switch with its row.
                QGraphicsOpacityEffect* dim = nullptr;
                if (!on) {
                    dim = new QGraphicsOpacityEffect(row);
                    dim->setOpacity(0.5);
                }
                // The row owns its effect and deletes the one before, so repeated changes do not
                // pile up; null takes the dimming away.
                row->setGraphicsEffect(dim);
            }
        },
        true);
}

} // namespace zelno

#include "moc_tls_tricks_page.cpp"
