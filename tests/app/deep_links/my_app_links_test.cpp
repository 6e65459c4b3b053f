/*
 * Drives the link provider with a fake scheme registrar and a real inbox, both put into the
 * container as overrides. Links go in through deliver() and come out as data values of the
 * provider, which the tests collect in a list. Registration is tied to the first listener, so the
 * order of building, listening and delivering matters.
 */
#include "app/deep_links/my_app_links.h"
#include "fakes/fake_url_scheme_registrar.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

TEST(MyAppLinksTest, ListeningRegistersTheSchemesOnceThenDeliversTheColdStartLinkAndLaterOnesInOrder) {
    auto registrar = std::make_shared<test::FakeUrlSchemeRegistrar>();
    auto inbox = std::make_shared<LinkInbox>();
    // Delivered before the container exists, like a link that launched the app.
    inbox->deliver(QStringLiteral("zelno://import/http://127.0.0.1/cold"));
    ProviderContainer container(
        {urlSchemeRegistrarProvider.overrideWithValue(registrar), linkInboxProvider.overrideWithValue(inbox)});
    // Building the container must not register anything yet; listening does.
    EXPECT_TRUE(registrar->registered.isEmpty());

    QStringList links;
    auto listening = container.listen(
        myAppLinksProvider,
        [&](const auto*, const AsyncValue<AppLink>& next) {
            // States without data are skipped, because requireValue() needs a value.
            if (next.isData())
                links << next.requireValue().link;
        },
        true);
    inbox->deliver(QStringLiteral("zelno://import/http://127.0.0.1/one"));
    inbox->deliver(QStringLiteral("zelno://import/http://127.0.0.1/two"));

    // A single entry means that the whole scheme list was registered once.
    EXPECT_EQ(registrar->registered, (QList<QStringList>{urlSchemes}));
    EXPECT_EQ(links, (QStringList{"zelno://import/http://127.0.0.1/cold", "zelno://import/http://127.0.0.1/one",
                                  "zelno://import/http://127.0.0.1/two"}));
    EXPECT_EQ(container.read(myAppLinksProvider).requireValue().link,
              QStringLiteral("zelno://import/http://127.0.0.1/two"));
}

TEST(MyAppLinksTest, TheSameLinkHandedOverAgainArrivesAgain) {
    auto inbox = std::make_shared<LinkInbox>();
    ProviderContainer container(
        {urlSchemeRegistrarProvider.overrideWithValue(std::make_shared<test::FakeUrlSchemeRegistrar>()),
         linkInboxProvider.overrideWithValue(inbox)});
    QStringList links;
    auto listening = container.listen(myAppLinksProvider, [&](const auto*, const AsyncValue<AppLink>& next) {
        if (next.isData())
            links << next.requireValue().link;
    });
    const QString link = QStringLiteral("zelno:///settings/dns-options");
    inbox->deliver(link);
    // An equal value must still notify the listener, so that opening the same link twice acts
    // twice.
    inbox->deliver(link);

    EXPECT_EQ(links, (QStringList{link, link}));
}

} // namespace
} // namespace zelno
