/*
 * Turns a profile into a subscription status from the first source that applies: a remote
 * profile's subscription information, then day and hour tokens in the name, then a key without
 * end. The build function watches the active profile, so a change there computes the status again,
 * and hands the profile to the service. Without a profile the result is the default status,
 * inactive and with source none.
 */
#include "features/subscription/data/subscription_service.h"

#include "features/profile/data/active_profile.h"

#include <QRegularExpression>
#include <algorithm>

namespace zelno {

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
constexpr qint64 kHourMs = 60LL * 60 * 1000;
constexpr int kMostDaysLeft = 99999;

// The number of the first match of `pattern`'s one group, or none.
std::optional<int> firstToken(const QRegularExpression& pattern, const QString& name) {
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

} // namespace

std::optional<NameRemaining> SubscriptionService::parseRemainingFromName(const QString& name) {
    // Lookbehind keeps "12345D" from reading as "2345D".
    static const QRegularExpression days(QStringLiteral(R"((?<!\d)(\d{1,4})[Dd](?!\d))"));
    static const QRegularExpression hours(QStringLiteral(R"((?<!\d)(\d{1,3})[Hh](?!\d))"));
    const std::optional<int> dayCount = firstToken(days, name);
    const std::optional<int> hourCount = firstToken(hours, name);
    // One token is enough, and the missing one counts as 0: "5d 12h" gives 5 and 12, "12h" gives 0
    // and 12.
    if (!dayCount && !hourCount)
        return std::nullopt;
    return NameRemaining{dayCount.value_or(0), hourCount.value_or(0)};
}

QCoro::Task<SubscriptionStatus> SubscriptionService::resolveStatus(std::optional<ProfileEntity> profile) const {
    if (!profile)
        co_return SubscriptionStatus{};
    if (const RemoteProfileEntity* remote = profile->remote(); remote && remote->subInfo)
        co_return fromHeaders(remote->name, *remote->subInfo);
    co_return co_await fromSingleKey(profile->name());
}

SubscriptionStatus SubscriptionService::fromHeaders(const QString& name, const SubscriptionInfo& info) {
    // The division drops the part of a day, so 36 hours give 1. Clamping before the narrowing to
    // int keeps a far-off end from overflowing and a past one from giving a negative count.
    const qint64 wholeDays = info.remaining().count() / kDayMs;
    return SubscriptionStatus{
        .isActive = !info.isExpired(),
        .name = name,
        .daysLeft = int(std::clamp<qint64>(wholeDays, 0, kMostDaysLeft)),
        .expiresAt = info.expire,
        .isApproximate = false,
        .isPerpetual = false,
        .source = SubscriptionDataSource::headers,
    };
}

// Takes the name by value, so that the coroutine owns it across the pause, when a caller's string
// could already be gone.
QCoro::Task<SubscriptionStatus> SubscriptionService::fromSingleKey(QString name) {
    const std::optional<NameRemaining> remaining = parseRemainingFromName(name);
    if (!remaining) {
        co_await sleepFor(keyActiveDelay);
        co_return SubscriptionStatus{
            .isActive = true,
            .name = name,
            .daysLeft = 0,
            .expiresAt = std::nullopt,
            .isApproximate = false,
            .isPerpetual = true,
            .source = SubscriptionDataSource::keyActive,
        };
    }
    // The constants are 64 bits wide, which 9999 days in milliseconds need. 5 days and 12 hours
    // give 475200000. A token of zero, as in "0D", gives 0 and so an inactive status without an
    // end.
    const qint64 durationMs = remaining->days * kDayMs + remaining->hours * kHourMs;
    const bool active = durationMs > 0;
    co_return SubscriptionStatus{
        .isActive = active,
        .name = name,
        .daysLeft = remaining->days,
        .expiresAt = active ? std::optional(Scheduler::current().wallNow().addMSecs(durationMs)) : std::nullopt,
        .isApproximate = true,
        .isPerpetual = false,
        .source = SubscriptionDataSource::namePattern,
    };
}

QCoro::Task<SubscriptionStatus> buildSubscriptionStatus(Ref& ref) {
    const AsyncValue<std::optional<ProfileEntity>> active = ref.watch(activeProfileProvider);
    // The pointer is null while there is no value, and the optional is empty without an active
    // profile; both end up as an empty profile.
    const std::optional<ProfileEntity>* carried = active.valueOrNull();
    std::optional<ProfileEntity> profile = carried ? *carried : std::nullopt;
    // Kept as a local, so that the service outlives the member coroutine awaited below.
    const SubscriptionService service = ref.read(subscriptionServiceProvider);
    auto resolving = service.resolveStatus(std::move(profile));
    co_return co_await std::move(resolving);
}

} // namespace zelno
