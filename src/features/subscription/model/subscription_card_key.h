#pragma once

#include "features/subscription/model/subscription_status.h"
#include "state/async_value.h"

#include <QString>

namespace zelno {

// The look of the subscription card's frame, in order of precedence.
enum class SubscriptionCardFrame { perpetual, expiringSoon, active, plain };

// Active, not perpetual, with 1 to 3 days left.
bool isExpiringSoon(const SubscriptionStatus& status);

// "loading", "error", or "data_<isActive>_<isPerpetual>_<name>_<expiring soon>"; the card cross-fades only when
// its key changes. A status being computed anew counts as loading, even with a previous value.
QString subscriptionCardKey(const AsyncValue<SubscriptionStatus>& status);

// The first of perpetual, expiring soon and active that holds; plain for inactive, loading and error.
SubscriptionCardFrame subscriptionCardFrame(const AsyncValue<SubscriptionStatus>& status);

} // namespace zelno
