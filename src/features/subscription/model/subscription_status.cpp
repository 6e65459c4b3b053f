/*
 * Puts a subscription status into words: a name for its source, a date for its end, and one status
 * line that ends in that date when there is one.
 */
#include "features/subscription/model/subscription_status.h"

namespace zelno {

QString textOf(SubscriptionDataSource source) {
    switch (source) {
    case SubscriptionDataSource::headers:
        return QStringLiteral("SubscriptionDataSource.headers");
    case SubscriptionDataSource::namePattern:
        return QStringLiteral("SubscriptionDataSource.namePattern");
    case SubscriptionDataSource::keyActive:
        return QStringLiteral("SubscriptionDataSource.keyActive");
    case SubscriptionDataSource::none:
        return QStringLiteral("SubscriptionDataSource.none");
    }
    return {};
}

QString SubscriptionStatus::formattedExpiry() const {
    if (!expiresAt)
        return {};
    const QDate day = expiresAt->date();
    // Day and month are padded to two digits, so day 5 of month 3 starts with "05.03.".
    return QStringLiteral("%1.%2.%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

QString SubscriptionStatus::activeLabel() const {
    if (!isActive)
        return {};
    // Tested before the missing end, because a perpetual subscription may have no end and would
    // get the plain active text.
    if (isPerpetual)
        return QStringLiteral("∞ Бессрочная подписка");
    if (!expiresAt)
        return QStringLiteral("Активна");
    if (isApproximate)
        return QStringLiteral("≈ до ") + formattedExpiry();
    return QStringLiteral("Активна до ") + formattedExpiry();
}

} // namespace zelno
