/*
 * Checks that the inbox keeps links while nobody listens and hands them in order to the next
 * listener, then passes later ones on as they come.
 */
#include "app/deep_links/link_inbox.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

TEST(LinkInboxTest, LinksBeforeTheFirstListenerWaitInOrderThenArriveAsTheyCome) {
    auto inbox = std::make_shared<LinkInbox>();
    inbox->deliver(QStringLiteral("zelno://import/a"));
    inbox->deliver(QStringLiteral("zelno://import/b"));
    QStringList received;
    {
        Subscription listening = inbox->links().listen([&](const QString& link) { received << link; });
        inbox->deliver(QStringLiteral("zelno://import/c"));
        EXPECT_EQ(received, (QStringList{"zelno://import/a", "zelno://import/b", "zelno://import/c"}));
    }
    // The subscription ended with the scope above, so this link has to wait for the second
    // listener.
    inbox->deliver(QStringLiteral("zelno://import/d"));
    Subscription again = inbox->links().listen([&](const QString& link) { received << link; });
    EXPECT_EQ(received.last(), QStringLiteral("zelno://import/d"));
    EXPECT_EQ(received.size(), 4);
}

} // namespace
} // namespace zelno
