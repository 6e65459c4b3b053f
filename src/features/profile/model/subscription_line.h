#pragma once

#include "features/profile/model/subscription_info.h"

#include <QString>

namespace zelno {

class Translations;

// The one-line summary of a subscription under a profile's name: traffic used of the allowance on the left, and on
// the right how long it lasts or why it no longer works.
struct SubscriptionLine {
    QString traffic;
    // What a screen reader says for the traffic.
    QString trafficAnnounced;
    QString remaining;
    // The subscription has expired or is out of traffic: the right text warns.
    bool remainingIsFailure = false;

    friend bool operator==(const SubscriptionLine&, const SubscriptionLine&) = default;
};

// Allowances above 10 TiB, the unlimited one included, read "∞ GiB"; more than 365 whole days left read "∞" days.
SubscriptionLine subscriptionLineOf(const SubscriptionInfo& info, const Translations& t);

} // namespace zelno
