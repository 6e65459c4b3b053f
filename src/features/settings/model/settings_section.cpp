/*
 * Decides which rows the settings page shows and looks up their texts. settingsSections pairs each
 * id with its route and fixes the order; a row keeps only those two. Its title and subtitle are
 * derived from the id on every call, so a list built earlier still follows the TextLookup it is
 * asked with.
 */
#include "features/settings/model/settings_section.h"

namespace zelno {

QString SettingsSection::title(const TextLookup& t) const {
    switch (id) {
    case SettingsSectionId::general:
        return t.text(QStringLiteral("pages.settings.general.title"));
    case SettingsSectionId::chain:
        return t.text(QStringLiteral("pages.settings.chain.title"));
    case SettingsSectionId::routing:
        return t.text(QStringLiteral("pages.settings.routing.title"));
    case SettingsSectionId::dns:
        return QStringLiteral("DNS");
    case SettingsSectionId::inbound:
        return t.text(QStringLiteral("pages.settings.inbound.title"));
    case SettingsSectionId::tlsTricks:
        return t.text(QStringLiteral("pages.settings.tlsTricks.title"));
    case SettingsSectionId::logs:
        return t.text(QStringLiteral("pages.logs.title"));
    case SettingsSectionId::about:
        return t.text(QStringLiteral("pages.about.title"));
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // when a new enumerator gets no case.
    return {};
}

std::optional<QString> SettingsSection::subtitle(const TextLookup& t) const {
    if (id == SettingsSectionId::chain)
        return t.text(QStringLiteral("pages.settings.chain.subtitle"));
    return std::nullopt;
}

std::vector<SettingsSection> settingsSections(bool hasAnyProfile, bool isMobile) {
    // With neither flag set the list is general, routing, dns, inbound, tlsTricks; with both it
    // has all eight ids.
    std::vector<SettingsSection> sections{{SettingsSectionId::general, QStringLiteral("general")}};
    if (hasAnyProfile)
        sections.push_back({SettingsSectionId::chain, QStringLiteral("chainOptions")});
    sections.push_back({SettingsSectionId::routing, QStringLiteral("routingOptions")});
    sections.push_back({SettingsSectionId::dns, QStringLiteral("dnsOptions")});
    sections.push_back({SettingsSectionId::inbound, QStringLiteral("inboundOptions")});
    sections.push_back({SettingsSectionId::tlsTricks, QStringLiteral("tlsTricks")});
    if (isMobile) {
        sections.push_back({SettingsSectionId::logs, QStringLiteral("logs")});
        sections.push_back({SettingsSectionId::about, QStringLiteral("about")});
    }
    return sections;
}

} // namespace zelno
