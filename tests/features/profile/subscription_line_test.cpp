/*
 * Checks what subscriptionLineOf makes of a subscription's traffic figures and expiry: two traffic
 * texts, a remaining text and a flag. The single test body builds a SubscriptionInfo from each
 * row, with the expiry counted from a virtual clock, and compares the whole line at once. Many
 * rows sit at the limits where a text switches, so a shifted comparison fails a row.
 */
#include "core/localization/translations.h"
#include "features/profile/model/subscription_line.h"
#include "state/scheduler.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

constexpr qint64 GiB = 1024LL * 1024 * 1024;
constexpr qint64 TiB = 1024 * GiB;
constexpr qint64 hour = 3600;
constexpr qint64 day = 24 * hour;

struct LineCase {
    const char* name;
    qint64 used;
    qint64 total;
    // Seconds from now to the expiry.
    qint64 expiresIn;
    SubscriptionLine expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase; without it a failed row is printed as raw bytes.
void PrintTo(const LineCase& value, std::ostream* out) {
    *out << value.name;
}

class SubscriptionLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(SubscriptionLineTest, TrafficAndRemainingTexts) {
    VirtualScheduler time;
    SubscriptionInfo info;
    // The rest goes to download, so the two add up to used exactly: 1.5 GiB becomes 0.375 and
    // 1.125 GiB.
    info.upload = GetParam().used / 4;
    info.download = GetParam().used - info.upload;
    info.total = GetParam().total;
    // Only whole days count, so an expiry in 30 * day would read as 29 days if a second passed
    // before the call.
    info.expire = time.wallNow().addSecs(GetParam().expiresIn);
    const Translations t;
    EXPECT_EQ(subscriptionLineOf(info, t), GetParam().expected);
}

// Above 10 TiB only the short text turns to ∞; the long one still gives the size. Expired goes
// before Out of quota when both hold. 365 days and 23 hours count as 365, while 366 days become ∞.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubscriptionLineTest,
    testing::Values(
        LineCase{"Used",
                 3 * GiB / 2,
                 10 * GiB,
                 30 * day,
                 {"1.5GiB / 10GiB", "1.5GiB of 10GiB traffic consumed", "30 days remaining", false}},
        LineCase{"TenTebibytesShowsTheSizes",
                 0,
                 10 * TiB,
                 30 * day,
                 {"0GiB / 10240GiB", "0GiB of 10240GiB traffic consumed", "30 days remaining", false}},
        LineCase{"AboveTenTebibytesIsUnlimited",
                 0,
                 10 * TiB + 1,
                 30 * day,
                 {"∞ GiB", "0GiB of 10240GiB traffic consumed", "30 days remaining", false}},
        LineCase{"Unlimited",
                 GiB,
                 SubscriptionInfo::unlimitedTotal,
                 30 * day,
                 {"∞ GiB", "1GiB of 1024000GiB traffic consumed", "30 days remaining", false}},
        LineCase{"Expired", GiB, 10 * GiB, -1, {"1GiB / 10GiB", "1GiB of 10GiB traffic consumed", "Expired", true}},
        LineCase{"ExpiredAndOutOfQuota",
                 10 * GiB,
                 10 * GiB,
                 -day,
                 {"10GiB / 10GiB", "10GiB of 10GiB traffic consumed", "Expired", true}},
        LineCase{"OutOfQuota",
                 11 * GiB,
                 10 * GiB,
                 30 * day,
                 {"11GiB / 10GiB", "11GiB of 10GiB traffic consumed", "Out of quota", true}},
        LineCase{"UnderADayLeft",
                 0,
                 GiB,
                 23 * hour,
                 {"0GiB / 1GiB", "0GiB of 1GiB traffic consumed", "0 days remaining", false}},
        LineCase{"AYearAndHoursLeft",
                 0,
                 GiB,
                 365 * day + 23 * hour,
                 {"0GiB / 1GiB", "0GiB of 1GiB traffic consumed", "365 days remaining", false}},
        LineCase{"MoreThanAYearLeft",
                 0,
                 GiB,
                 366 * day,
                 {"0GiB / 1GiB", "0GiB of 1GiB traffic consumed", "∞ days remaining", false}}));

} // namespace
} // namespace zelno
