#include "features/common/model/organisation_badge.h"

#include <array>

namespace zelno {

namespace {

using Mark = OrganisationBadge::Mark;

// Searched in this order: an organisation named after two of them takes the earlier.
const std::array<OrganisationBadge, 11>& badges() {
    static const std::array<OrganisationBadge, 11> table{{
        {QStringLiteral("cloudflare"), Mark::brand, 0xF38020},
        {QStringLiteral("hetzner"), Mark::brand, 0xD50C2D},
        {QStringLiteral("ovh"), Mark::brand, 0x123F6D},
        {QStringLiteral("azure"), Mark::cloud, 0x607D8B},
        {QStringLiteral("amazon"), Mark::cloud, 0xFF9800},
        {QStringLiteral("oracle"), Mark::cloud, 0xF44336},
        {QStringLiteral("fastly"), Mark::brand, 0xFF282D},
        {QStringLiteral("digitalocean"), Mark::brand, 0x0080FF},
        {QStringLiteral("alibaba"), Mark::brand, 0xFF6A00},
        {QStringLiteral("google"), Mark::brand, 0x4285F4},
        // No brand mark is packaged for it: a satellite on its black.
        {QStringLiteral("starlink"), Mark::satellite, 0x000000},
    }};
    return table;
}

} // namespace

std::optional<OrganisationBadge> organisationBadgeOf(const QString& organisation) {
    const QString lower = organisation.toLower();
    for (const OrganisationBadge& badge : badges()) {
        if (lower.contains(badge.key))
            return badge;
    }
    return std::nullopt;
}

} // namespace zelno
