#pragma once

#include "features/profile/model/profile_entity.h"
#include "features/subscription/model/subscription_status.h"
#include "state/providers.h"

#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// Whole days and hours read from a profile's name.
struct NameRemaining {
    int days = 0;
    int hours = 0;

    friend bool operator==(const NameRemaining&, const NameRemaining&) = default;
};

// Derives the subscription status from a profile: from its provider's subscription information, else from day
// and hour tokens in its name ("Premium 30D", "5d 12h"), else an active key without end. Holds no state.
class SubscriptionService final {
public:
    // A profile that turns out to be a key without end is reported after this pause.
    static constexpr Millis keyActiveDelay = Millis(400);

    QCoro::Task<SubscriptionStatus> resolveStatus(std::optional<ProfileEntity> profile) const;

    // The first day token (1 to 4 digits and D) and the first hour token (1 to 3 digits and H), neither touching
    // another digit; none when the name has neither.
    static std::optional<NameRemaining> parseRemainingFromName(const QString& name);

private:
    static SubscriptionStatus fromHeaders(const QString& name, const SubscriptionInfo& info);
    static QCoro::Task<SubscriptionStatus> fromSingleKey(QString name);
};

inline const auto subscriptionServiceProvider =
    Provider<SubscriptionService>("subscriptionServiceProvider", [](Ref&) { return SubscriptionService(); });

QCoro::Task<SubscriptionStatus> buildSubscriptionStatus(Ref& ref);

// The status of the active profile, anew on every change of the active profile's value.
inline const auto subscriptionStatusProvider =
    FutureProvider<SubscriptionStatus>("subscriptionStatusProvider", buildSubscriptionStatus).autoDispose();

} // namespace zelno
