#pragma once

#include <QUrl>
#include <QUrlQuery>

namespace zelno {

// The service's own pages where a subscription is bought or renewed.
struct SubscriptionLinks {
    static QUrl webShop() { return QUrl(QStringLiteral("https://zelnovpn.com/shop")); }
    // The purchase bot in the messenger.
    static QUrl purchaseBot() { return QUrl(QStringLiteral("https://t.me/zelnovpn_bot")); }
    // The bot, told that the user renews.
    static QUrl renewBot() {
        QUrl url = purchaseBot();
        url.setQuery(QUrlQuery{{QStringLiteral("start"), QStringLiteral("renew")}});
        return url;
    }
};

} // namespace zelno
