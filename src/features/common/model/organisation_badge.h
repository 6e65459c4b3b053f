#pragma once

#include <QString>
#include <optional>

namespace zelno {

// The badge a country flag carries for a well-known hosting organisation: the first key of the table found in the
// organisation's name, with its mark and colour.
struct OrganisationBadge {
    enum class Mark { brand, cloud, satellite };

    // "cloudflare", "hetzner", ...: a brand mark is the resource ":/brands/<key>.svg".
    QString key;
    Mark mark = Mark::brand;
    // Opaque 0xRRGGBB.
    unsigned int rgb = 0;

    bool operator==(const OrganisationBadge&) const = default;
};

// The badge of the first key the lower-cased `organisation` contains, in the table's order; none when no key occurs.
std::optional<OrganisationBadge> organisationBadgeOf(const QString& organisation);

} // namespace zelno
