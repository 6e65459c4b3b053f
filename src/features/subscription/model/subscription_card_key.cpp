/*
 * Reduces a status to what the card must know to draw itself: a key that tells one look from
 * another, and a frame. Both use the same test for a near end, so crossing from 4 days left to 3
 * changes key and frame together, while going from 20 to 19 changes neither.
 */
#include "features/subscription/model/subscription_card_key.h"

namespace zelno {

namespace {

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

bool isExpiringSoon(const SubscriptionStatus& status) {
    return status.isActive && !status.isPerpetual && status.daysLeft >= 1 && status.daysLeft <= 3;
}

QString subscriptionCardKey(const AsyncValue<SubscriptionStatus>& status) {
    if (status.isLoading())
        return QStringLiteral("loading");
    if (status.isError())
        return QStringLiteral("error");
    const SubscriptionStatus& data = status.requireValue();
    return QStringLiteral("data_") + flag(data.isActive) + u'_' + flag(data.isPerpetual) + u'_' + data.name + u'_' +
           flag(isExpiringSoon(data));
}

SubscriptionCardFrame subscriptionCardFrame(const AsyncValue<SubscriptionStatus>& status) {
    if (!status.isData())
        return SubscriptionCardFrame::plain;
    const SubscriptionStatus& data = status.requireValue();
    if (data.isPerpetual)
        return SubscriptionCardFrame::perpetual;
    // Must come before the test for active, since a subscription that expires soon is active too.
    if (isExpiringSoon(data))
        return SubscriptionCardFrame::expiringSoon;
    if (data.isActive)
        return SubscriptionCardFrame::active;
    return SubscriptionCardFrame::plain;
}

} // namespace zelno
