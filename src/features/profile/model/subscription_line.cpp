/*
 * Turns subscription figures into the short texts shown and announced for a profile. The right
 * text is chosen by the first case that holds: expired, out of traffic, then days left.
 */
#include "features/profile/model/subscription_line.h"

#include "core/localization/translations.h"
#include "core/utils/byte_formatter.h"

#include <chrono>

namespace zelno {

namespace {

constexpr qint64 kLargestShownTotal = 10LL * 1024 * 1024 * 1024 * 1024;
constexpr qint64 kLongestShownDays = 365;

} // namespace

SubscriptionLine subscriptionLineOf(const SubscriptionInfo& info, const Translations& t) {
    const auto& texts = t.components.subscriptionInfo;
    const qint64 used = info.upload + info.download;
    SubscriptionLine line;
    // A total of exactly 10 TiB still shows its figures; unlimitedTotal lies above the bound.
    line.traffic = info.total <= kLargestShownTotal ? ByteFormatter::sizeOf(used, info.total) : QStringLiteral("∞ GiB");
    line.trafficAnnounced =
        texts.remainingTrafficSemanticLabel(ByteFormatter::sizeGB(used), ByteFormatter::sizeGB(info.total));
    // Expiry is tested first, so a subscription that is also used up reads as expired.
    if (info.isExpired()) {
        line.remaining = texts.expired();
        line.remainingIsFailure = true;
    } else if (info.ratio() >= 1.0) {
        line.remaining = texts.noTraffic();
        line.remainingIsFailure = true;
    } else {
        // Part days are dropped: 47 hours count as 1 day and the last 23 hours as 0.
        const qint64 days = std::chrono::duration_cast<std::chrono::days>(info.remaining()).count();
        line.remaining =
            texts.remainingDuration(days > kLongestShownDays ? QStringLiteral("∞") : QString::number(days));
    }
    return line;
}

} // namespace zelno
