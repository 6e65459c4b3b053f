#pragma once

#include "core/localization/text_lookup.h"

#include <QString>
#include <optional>
#include <vector>

namespace zelno {

enum class SettingsSectionId { general, chain, routing, dns, inbound, tlsTricks, logs, about };

// One row of the settings page: it leads to the named route, replacing the location.
struct SettingsSection {
    SettingsSectionId id;
    QString route;

    QString title(const TextLookup& t) const;
    std::optional<QString> subtitle(const TextLookup& t) const;
    bool operator==(const SettingsSection&) const = default;
};

// The rows in order. Chain only while a profile exists (it configures hops around one); logs and about only in
// the mobile layout, where they are no top-level destinations.
std::vector<SettingsSection> settingsSections(bool hasAnyProfile, bool isMobile);

} // namespace zelno
