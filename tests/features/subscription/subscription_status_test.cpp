/*
 * Checks how a profile becomes a subscription status, and how that status becomes a label, a card
 * key and a card frame. Subscription information from the provider is preferred, then day and hour
 * tokens in the profile name, and a name without tokens counts as a key without end, reported
 * after a pause. A virtual clock drives the timed tests, so it must exist before a profile with a
 * relative expiry is built or a status is resolved. The provider test then runs the same path
 * through a container and watches the keys its listener receives.
 */
#include "features/profile/data/active_profile.h"
#include "features/subscription/data/subscription_service.h"
#include "features/subscription/model/subscription_card_key.h"
#include "state/behavior_subject.h"
#include "test_support.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace zelno;
using namespace std::chrono_literals;

namespace {

// The LL suffix makes the product 64-bit from the start, and the day and offset constants built on
// it stay 64-bit too.
constexpr qint64 kHourMs = 3600LL * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;

ProfileEntity localProfile(const QString& name) {
    return LocalProfileEntity{.id = QStringLiteral("local-1"), .active = true, .name = name};
}

// A remote profile whose provider's subscription ends `fromNow` after the virtual clock's start; none sends no
// subscription information at all.
ProfileEntity remoteProfile(const QString& name, std::optional<qint64> fromNowMs) {
    // The optional decides which source the service can use: without it subInfo stays unset and
    // the name is read. An offset of 0 ends at the current instant and a negative one lies in the
    // past, and both give an inactive status.
    RemoteProfileEntity remote{.id = QStringLiteral("remote-1"), .active = true, .name = name};
    remote.url = QStringLiteral("https://example.com/sub");
    if (fromNowMs) {
        remote.subInfo = SubscriptionInfo{};
        remote.subInfo->expire = Scheduler::current().wallNow().addMSecs(*fromNowMs);
    }
    return remote;
}

ProfileEntity neverExpiringRemote() {
    RemoteProfileEntity remote{.id = QStringLiteral("remote-2"), .active = true, .name = QStringLiteral("Family")};
    remote.subInfo = SubscriptionInfo{.expire = SubscriptionInfo::neverExpires()};
    return remote;
}

// Runs `task` on the virtual clock: what is due now, then the pause before a key without end.
SubscriptionStatus settle(VirtualScheduler& time, QCoro::Task<SubscriptionStatus> task) {
    // Written by the coroutine below through a reference, so it is declared before the coroutine
    // starts and outlives it.
    std::optional<SubscriptionStatus> result;
    // The lambda captures nothing and takes the task as a parameter, because parameters are kept
    // in the coroutine frame while captures would live in the lambda object.
    auto run = [](QCoro::Task<SubscriptionStatus> pending, std::optional<SubscriptionStatus>& out) -> QCoro::Task<> {
        out = co_await std::move(pending);
    };
    auto running = run(std::move(task), result);
    // Statuses from headers, from name tokens or from no profile are ready here without the clock
    // moving, so their expiry can be compared with the start time exactly. Only an unfinished task
    // gets the longer advance.
    time.runDue();
    if (!result)
        time.advance(SubscriptionService::keyActiveDelay);
    EXPECT_TRUE(result.has_value());
    // The expectation above does not stop the test, so a default status stands in for a missing
    // result and the caller's comparisons can still run.
    return result.value_or(SubscriptionStatus{});
}

struct StatusCase {
    const char* name;
    // A function rather than a value, because the parameters are created before the test's virtual
    // clock exists and remoteProfile reads the current clock.
    std::function<std::optional<ProfileEntity>()> profile;
    bool isActive;
    // Whole days, rounded down: 2 days 5 hours give 2, and 12 hours give 0 while the status is
    // still active. Far ends are held at 99999.
    int daysLeft;
    // From the clock's start; none for no end.
    std::optional<qint64> expiresInMs;
    // True for an end worked out from the name, including the inactive "0D" case, and false for
    // one given by headers.
    bool isApproximate;
    bool isPerpetual;
    SubscriptionDataSource source;
    // The date is the clock's start plus the offset. "Trial 5d 12h" goes from 13.12.2026 15:44 to
    // 19.12.2026 03:44, hence the 19th although daysLeft is 5.
    const char* label;
};

class SubscriptionStatusTest : public ::testing::TestWithParam<StatusCase> {};

// Token limits show in the names: "12345D" has too many digits for days and "1000h" too many for
// hours, so both fall through to a key without end. In "Mix 2D3D" the first token is followed by a
// digit and is skipped, which leaves 3 days.
TEST_P(SubscriptionStatusTest, ResolvesTheActiveProfilesStatus) {
    const StatusCase& c = GetParam();
    // Created before c.profile() is called, so that the profile's expiry and the start time below
    // come from the same clock.
    VirtualScheduler time;
    const QDateTime start = time.wallNow();
    const std::optional<ProfileEntity> profile = c.profile();
    const SubscriptionStatus status = settle(time, SubscriptionService().resolveStatus(profile));
    EXPECT_EQ(status.isActive, c.isActive);
    EXPECT_EQ(status.name, profile ? profile->name() : QString());
    EXPECT_EQ(status.daysLeft, c.daysLeft);
    // A subscription that never expires carries a fixed date, not one counted from the clock's
    // start, so this offset serves only as a marker for that comparison.
    if (c.expiresInMs == SubscriptionInfo::neverExpiresSeconds * 1000)
        EXPECT_EQ(status.expiresAt, SubscriptionInfo::neverExpires());
    else
        EXPECT_EQ(status.expiresAt, c.expiresInMs ? std::optional(start.addMSecs(*c.expiresInMs)) : std::nullopt);
    EXPECT_EQ(status.isApproximate, c.isApproximate);
    EXPECT_EQ(status.isPerpetual, c.isPerpetual);
    EXPECT_EQ(textOf(status.source), textOf(c.source));
    EXPECT_EQ(status.activeLabel(), QString::fromUtf8(c.label));
}

// The clock starts at 13.12.2026 15:44 local time.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubscriptionStatusTest,
    ::testing::Values(
        StatusCase{"dayToken", [] { return localProfile(QStringLiteral("Premium 30D")); }, true, 30, 30 * kDayMs, true,
                   false, SubscriptionDataSource::namePattern, "≈ до 12.01.2027"},
        StatusCase{"dayAndHourTokens", [] { return localProfile(QStringLiteral("Trial 5d 12h")); }, true, 5,
                   5 * kDayMs + 12 * kHourMs, true, false, SubscriptionDataSource::namePattern, "≈ до 19.12.2026"},
        StatusCase{"zeroDaysIsInactive", [] { return localProfile(QStringLiteral("Old 0D")); }, false, 0, std::nullopt,
                   true, false, SubscriptionDataSource::namePattern, ""},
        StatusCase{"hourTokenOnly", [] { return localProfile(QStringLiteral("Day pass 12H")); }, true, 0, 12 * kHourMs,
                   true, false, SubscriptionDataSource::namePattern, "≈ до 14.12.2026"},
        StatusCase{"fiveDigitsAreNoToken", [] { return localProfile(QStringLiteral("Key 12345D")); }, true, 0,
                   std::nullopt, false, true, SubscriptionDataSource::keyActive, "∞ Бессрочная подписка"},
        StatusCase{"fourHourDigitsAreNoToken", [] { return localProfile(QStringLiteral("Key 1000h")); }, true, 0,
                   std::nullopt, false, true, SubscriptionDataSource::keyActive, "∞ Бессрочная подписка"},
        StatusCase{"digitAfterTheTokenSkipsIt", [] { return localProfile(QStringLiteral("Mix 2D3D")); }, true, 3,
                   3 * kDayMs, true, false, SubscriptionDataSource::namePattern, "≈ до 16.12.2026"},
        StatusCase{"noTokensIsAPerpetualKey", [] { return localProfile(QStringLiteral("My server")); }, true, 0,
                   std::nullopt, false, true, SubscriptionDataSource::keyActive, "∞ Бессрочная подписка"},
        StatusCase{"remoteWithoutInformationReadsTheName",
                   [] { return remoteProfile(QStringLiteral("Remote 7D"), std::nullopt); }, true, 7, 7 * kDayMs, true,
                   false, SubscriptionDataSource::namePattern, "≈ до 20.12.2026"},
        StatusCase{"headersWinOverNameTokens",
                   [] { return remoteProfile(QStringLiteral("Premium 30D"), 2 * kDayMs + 5 * kHourMs); }, true, 2,
                   2 * kDayMs + 5 * kHourMs, false, false, SubscriptionDataSource::headers, "Активна до 15.12.2026"},
        StatusCase{"farExpiryIsHeldAt99999Days", [] { return neverExpiringRemote(); }, true, 99999,
                   SubscriptionInfo::neverExpiresSeconds * 1000, false, false, SubscriptionDataSource::headers,
                   "Активна до 07.10.4892"},
        StatusCase{"expiredYesterdayIsInactiveWithZeroDays",
                   [] { return remoteProfile(QStringLiteral("Sub"), -kDayMs); }, false, 0, -kDayMs, false, false,
                   SubscriptionDataSource::headers, ""},
        StatusCase{"expiringThisInstantIsInactive", [] { return remoteProfile(QStringLiteral("Sub"), 0); }, false, 0, 0,
                   false, false, SubscriptionDataSource::headers, ""},
        StatusCase{"noProfile", [] { return std::optional<ProfileEntity>(); }, false, 0, std::nullopt, false, false,
                   SubscriptionDataSource::none, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubscriptionStatusNameTokens, APerpetualKeyIsReportedOnlyAfter400Ms) {
    VirtualScheduler time;
    std::optional<SubscriptionStatus> result;
    auto run = [](std::optional<SubscriptionStatus>& out) -> QCoro::Task<> {
        out = co_await SubscriptionService().resolveStatus(localProfile(QStringLiteral("Home")));
    };
    auto running = run(result);
    // One millisecond short of the pause: 399 ms must leave the result empty, and the next 1 ms
    // completes it.
    time.advance(399ms);
    EXPECT_FALSE(result.has_value());
    time.advance(1ms);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isPerpetual);
}

// The first matching rule decides: an inactive status has no label even when perpetual, perpetual
// hides the date, a missing end gives the bare word without the ≈ mark, and only then does
// isApproximate choose between the two dated forms. The formatted expiry ignores these flags and
// depends on expiresAt alone.
TEST(SubscriptionStatusLabels, ActiveLabelFollowsItsRulesInOrder) {
    // This constructor makes a local time, so the expected text is the local date in whatever zone
    // the test runs.
    const QDateTime end(QDate(2025, 12, 31), QTime(23, 0));
    const struct {
        SubscriptionStatus status;
        const char* label;
        // Day and month are padded to two digits but the year is not, so the year 812 reads
        // "04.03.812".
        const char* expiry;
    } cases[] = {
        {{.isActive = false, .expiresAt = end, .isPerpetual = true}, "", "31.12.2025"},
        {{.isActive = true, .expiresAt = end, .isApproximate = true, .isPerpetual = true},
         "∞ Бессрочная подписка",
         "31.12.2025"},
        {{.isActive = true, .isApproximate = true}, "Активна", ""},
        {{.isActive = true, .expiresAt = end, .isApproximate = true}, "≈ до 31.12.2025", "31.12.2025"},
        {{.isActive = true, .expiresAt = QDateTime(QDate(812, 3, 4), QTime(1, 0))},
         "Активна до 04.03.812",
         "04.03.812"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.status.activeLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(c.status.formattedExpiry(), QString::fromUtf8(c.expiry));
    }
}

// The active profile as the test sets it.
class ScriptedActiveProfile final : public ActiveProfile {
public:
    explicit ScriptedActiveProfile(std::shared_ptr<BehaviorSubject<std::optional<ProfileEntity>>> source)
        : m_source(std::move(source)) {}
    Stream<std::optional<ProfileEntity>> build(Ref&) override { return m_source->stream(); }

private:
    // Shared with the test, which adds profiles to the subject after the container has built this
    // object.
    std::shared_ptr<BehaviorSubject<std::optional<ProfileEntity>>> m_source;
};

TEST(SubscriptionStatusProvider, EveryChangeOfTheActiveProfileGivesANewStatusWithLoadingBetween) {
    VirtualScheduler time;
    // The subject starts with a value, so the provider has a profile to resolve without a first
    // add().
    auto source = std::make_shared<BehaviorSubject<std::optional<ProfileEntity>>>(
        std::optional(localProfile(QStringLiteral("Premium 30D"))));
    ProviderContainer container(
        {activeProfileProvider.overrideWith([source] { return std::make_unique<ScriptedActiveProfile>(source); })});
    // Records a key for each notification, so that states passed through between two reads can be
    // checked as well.
    QStringList keys;
    auto subscription = container.listen(
        subscriptionStatusProvider,
        [&](const auto*, const AsyncValue<SubscriptionStatus>& next) { keys.push_back(subscriptionCardKey(next)); },
        true);
    // Runs what is due and delivers pending Qt events without moving the clock, so a key still in
    // its pause reads as loading.
    const auto current = [&] {
        time.runDue();
        QCoreApplication::processEvents();
        return subscriptionCardKey(container.read(subscriptionStatusProvider));
    };
    EXPECT_EQ(current(), QStringLiteral("data_true_false_Premium 30D_false"));

    keys.clear();
    source->add(localProfile(QStringLiteral("Home")));
    // "Home" has no token and therefore waits the full 400 ms. The previous profile's status must
    // not stay on the card in the meantime.
    EXPECT_EQ(current(), QStringLiteral("loading"));
    time.advance(399ms);
    EXPECT_EQ(current(), QStringLiteral("loading"));
    time.advance(1ms);
    EXPECT_EQ(current(), QStringLiteral("data_true_true_Home_false"));
    // The exact list also rules out repeated notifications: one loading, then one value.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("loading"), QStringLiteral("data_true_true_Home_false")}));

    // An update of the same profile counts as a change.
    keys.clear();
    // The id is the same as before and only the name differs. The token resolves without a pause,
    // and its 2 days turn the last part of the key to true.
    source->add(localProfile(QStringLiteral("Home 2d")));
    EXPECT_EQ(current(), QStringLiteral("data_true_false_Home 2d_true"));
    // Loading comes first even when the new status is ready at once and current() never gets to
    // see it.
    EXPECT_EQ(keys.front(), QStringLiteral("loading"));

    source->add(std::nullopt);
    // The doubled underscore is the empty name between its two separators.
    EXPECT_EQ(current(), QStringLiteral("data_false_false__false"));
    EXPECT_EQ(container.read(subscriptionStatusProvider).requireValue().source, SubscriptionDataSource::none);
}

struct CardCase {
    const char* name;
    AsyncValue<SubscriptionStatus> status;
    // For a value the parts are isActive, isPerpetual, the name and whether the end is near, as in
    // "data_true_false_Sub_true" for 3 days left. Loading and error have fixed keys. The name goes
    // in unescaped, so underscores in it stay as they are.
    const char* key;
    SubscriptionCardFrame frame;
};

// Leaves isPerpetual unset, so the number of days alone decides between the active and expiring
// frames: 1 and 3 count as near, 0 and 4 do not.
AsyncValue<SubscriptionStatus> active(int daysLeft, const char* name = "Sub") {
    return AsyncValue<SubscriptionStatus>::data({.isActive = true,
                                                 .name = QString::fromUtf8(name),
                                                 .daysLeft = daysLeft,
                                                 .source = SubscriptionDataSource::headers});
}

const SubscriptionStatus kPerpetual{
    .isActive = true, .name = QStringLiteral("Key"), .isPerpetual = true, .source = SubscriptionDataSource::keyActive};

class SubscriptionCardKeyTest : public ::testing::TestWithParam<CardCase> {};

// Perpetual comes before few days left, so a key with 2 days still gets the perpetual frame and a
// false last part. An inactive status is plain whatever its days, and so are loading and error.
// Loading that carries a previous perpetual value also gives the plain frame, so the earlier frame
// does not linger.
TEST_P(SubscriptionCardKeyTest, KeyAndFramePrecedence) {
    const CardCase& c = GetParam();
    EXPECT_EQ(subscriptionCardKey(c.status), QString::fromUtf8(c.key));
    EXPECT_EQ(subscriptionCardFrame(c.status), c.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubscriptionCardKeyTest,
    ::testing::Values(
        CardCase{"loading", AsyncValue<SubscriptionStatus>::loading(), "loading", SubscriptionCardFrame::plain},
        CardCase{
            "loadingKeepsNoFrameOfThePreviousValue",
            AsyncValue<SubscriptionStatus>::loading().withPrevious(AsyncValue<SubscriptionStatus>::data(kPerpetual)),
            "loading", SubscriptionCardFrame::plain},
        CardCase{"error", AsyncValue<SubscriptionStatus>::error(std::make_exception_ptr(std::runtime_error("x"))),
                 "error", SubscriptionCardFrame::plain},
        CardCase{"perpetual", AsyncValue<SubscriptionStatus>::data(kPerpetual), "data_true_true_Key_false",
                 SubscriptionCardFrame::perpetual},
        CardCase{"perpetualWinsOverFewDaysLeft",
                 AsyncValue<SubscriptionStatus>::data(
                     {.isActive = true, .name = QStringLiteral("Key"), .daysLeft = 2, .isPerpetual = true}),
                 "data_true_true_Key_false", SubscriptionCardFrame::perpetual},
        CardCase{"oneDayIsExpiringSoon", active(1), "data_true_false_Sub_true", SubscriptionCardFrame::expiringSoon},
        CardCase{"threeDaysIsExpiringSoon", active(3), "data_true_false_Sub_true", SubscriptionCardFrame::expiringSoon},
        CardCase{"fourDaysIsActive", active(4), "data_true_false_Sub_false", SubscriptionCardFrame::active},
        CardCase{"zeroDaysIsActive", active(0), "data_true_false_Sub_false", SubscriptionCardFrame::active},
        CardCase{"nameIsPartOfTheKey", active(4, "Другая_подписка"), "data_true_false_Другая_подписка_false",
                 SubscriptionCardFrame::active},
        CardCase{
            "inactiveWithFewDaysIsPlain",
            AsyncValue<SubscriptionStatus>::data({.isActive = false, .name = QStringLiteral("Sub"), .daysLeft = 2}),
            "data_false_false_Sub_false", SubscriptionCardFrame::plain},
        CardCase{"noProfile", AsyncValue<SubscriptionStatus>::data({}), "data_false_false__false",
                 SubscriptionCardFrame::plain}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
