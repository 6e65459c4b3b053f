#pragma once

#include "singbox/model/chain_mode.h"

#include <QString>

namespace zelno {

// The published terms and privacy pages of an outside chain service, by link key.
struct ChainLicenseLinks {
    QString termsKey;
    QString privacyKey;
    QString termsAddress;
    QString privacyAddress;

    // Any mode but warp counts as psiphon.
    static ChainLicenseLinks of(ChainMode mode);
    // The page of a link key; "" for a key of no service.
    QString addressOf(const QString& key) const;
};

} // namespace zelno
