/*
 * Works out time left, expiry and used share from a subscription's raw figures. Time comes from
 * the current Scheduler's wall clock, so results change between calls without the figures
 * changing.
 */
#include "features/profile/model/subscription_info.h"

#include "core/db/row_text.h"
#include "core/db/sql_codec.h"

#include <algorithm>

namespace zelno {

QDateTime SubscriptionInfo::neverExpires() {
    return QDateTime::fromSecsSinceEpoch(neverExpiresSeconds).toLocalTime();
}

Millis SubscriptionInfo::remaining() const {
    // msecsTo counts from now towards the expiry, which makes the result negative once that has
    // passed.
    return Millis(Scheduler::current().wallNow().msecsTo(expire));
}

bool SubscriptionInfo::isExpired() const {
    return expire <= Scheduler::current().wallNow();
}

double SubscriptionInfo::ratio() const {
    const double used = double(upload) + double(download);
    // Avoids dividing by zero: with no allowance, any use counts as fully used.
    if (total == 0)
        return used > 0 ? 1.0 : 0.0;
    // Use beyond the allowance stays at 1.0: 3 up and 9 down of 10 give 1.2, cut to 1.0.
    return std::clamp(used / double(total), 0.0, 1.0);
}

bool operator==(const SubscriptionInfo& a, const SubscriptionInfo& b) {
    return a.upload == b.upload && a.download == b.download && a.total == b.total && a.expire == b.expire &&
           a.webPageUrl == b.webPageUrl && a.supportUrl == b.supportUrl;
}

QString textOf(const SubscriptionInfo& info) {
    return QStringLiteral("SubscriptionInfo(upload: ") + QString::number(info.upload) + QStringLiteral(", download: ") +
           QString::number(info.download) + QStringLiteral(", total: ") + QString::number(info.total) +
           QStringLiteral(", expire: ") + SqlCodec::dateTimeText(info.expire) + QStringLiteral(", webPageUrl: ") +
           RowText::optionalLink(info.webPageUrl) + QStringLiteral(", supportUrl: ") +
           RowText::optionalLink(info.supportUrl) + u')';
}

} // namespace zelno
