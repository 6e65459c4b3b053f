/*
 * Picks the terms and privacy links for a chain mode and resolves a link key back to its address.
 */
#include "features/common/model/chain_license_links.h"

namespace zelno {

ChainLicenseLinks ChainLicenseLinks::of(ChainMode mode) {
    if (mode == ChainMode::warp)
        return {QStringLiteral("warp-terms-of-service"), QStringLiteral("warp-privacy-policy"),
                QStringLiteral("https://www.cloudflare.com/application/terms/"),
                QStringLiteral("https://www.cloudflare.com/application/privacypolicy/")};
    return {QStringLiteral("psiphon-terms-of-service"), QStringLiteral("psiphon-privacy-policy"),
            QStringLiteral("https://psiphon.ca/en/license.html"), QStringLiteral("https://psiphon.ca/en/privacy.html")};
}

// Compares keys exactly, and only with this object's own two: a psiphon key asked of the warp
// links gives an empty string.
QString ChainLicenseLinks::addressOf(const QString& key) const {
    if (key == termsKey)
        return termsAddress;
    if (key == privacyKey)
        return privacyAddress;
    return {};
}

} // namespace zelno
