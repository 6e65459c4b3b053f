#pragma once

#include "state/scheduler.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace zelno {

// The traffic and expiry figures a provider sent for a remote profile.
struct SubscriptionInfo {
    // 1000 × 2^40 + 1 bytes: an allowance without limit.
    static constexpr qint64 unlimitedTotal = 1'099'511'627'776'001;
    // Seconds after the Unix epoch of a subscription that never expires.
    static constexpr qint64 neverExpiresSeconds = 92'233'720'368;

    qint64 upload = 0;
    qint64 download = 0;
    // Bytes allowed.
    qint64 total = 0;
    QDateTime expire;
    std::optional<QString> webPageUrl = std::nullopt;
    std::optional<QString> supportUrl = std::nullopt;

    // The far expiry that stands for "never", as a local date-time.
    static QDateTime neverExpires();

    // Until `expire`, negative once expired; reads the clock each time.
    Millis remaining() const;
    // True from the very instant of `expire` on.
    bool isExpired() const;
    // The share of the allowance used, from 0.0 to 1.0; summed as reals, so huge counts cannot overflow.
    double ratio() const;

    friend bool operator==(const SubscriptionInfo& a, const SubscriptionInfo& b);
};

// "SubscriptionInfo(upload: 1, download: 2, total: 3, expire: 2030-01-01 00:00:00.000, webPageUrl: null, ...)";
// links print masked.
QString textOf(const SubscriptionInfo& info);

} // namespace zelno
