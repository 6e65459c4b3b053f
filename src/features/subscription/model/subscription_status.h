#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace zelno {

// Where a subscription status came from.
enum class SubscriptionDataSource {
    // The subscription information a remote profile's provider sent.
    headers,
    // Day or hour tokens in the profile's name.
    namePattern,
    // A profile with neither: an active key without end date.
    keyActive,
    // No active profile.
    none,
};

// "SubscriptionDataSource.headers"
QString textOf(SubscriptionDataSource source);

// The state of the user's subscription, derived from the active profile.
struct SubscriptionStatus {
    bool isActive = false;
    // The active profile's name, empty without one.
    QString name = {};
    int daysLeft = 0;
    // Local time.
    std::optional<QDateTime> expiresAt = std::nullopt;
    // The end was estimated from the profile's name.
    bool isApproximate = false;
    bool isPerpetual = false;
    SubscriptionDataSource source = SubscriptionDataSource::none;

    // "31.12.2025", empty without an end.
    QString formattedExpiry() const;
    // The status line of an active subscription (these texts are fixed, in every language); empty when inactive.
    QString activeLabel() const;

    friend bool operator==(const SubscriptionStatus&, const SubscriptionStatus&) = default;
};

} // namespace zelno
