/*
 * Checks the subscription card of the sidebar: its colours, icons, rows and buttons for different
 * profiles, and its passage from one profile to the next. A shared subject stands in for the
 * active profile and a fake launcher records the opened addresses, so a test pushes a profile in
 * at one end and reads widgets and launches at the other. openCard must install the overrides
 * before it builds the widget, and settleCard must run before a finished card is inspected,
 * because a loading card and a cross-fade come first. The screenshot test shows the same widget
 * inside the whole app.
 */
#include "app/shell/adaptive_layout.h"
#include "app/shell/app.h"
#include "app/shell/root_host.h"
#include "core/preferences/preferences.h"
#include "fakes/fake_url_launcher.h"
#include "features/profile/data/active_profile.h"
#include "features/stats/view/side_bar_stats_overview.h"
#include "features/subscription/data/subscription_service.h"
#include "features/subscription/view/subscription_manager_widget.h"
#include "features/subscription/view/subscription_status_row.h"
#include "monitoring_view_fixture.h"
#include "state/behavior_subject.h"
#include "test_support.h"
#include "ui/theme/theme_preferences.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using ProfileSource = BehaviorSubject<std::optional<ProfileEntity>>;

// 64-bit, so that multiplying by a day count does not overflow: 25 days are already 2160000000 ms,
// past a 32-bit int.
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// The active profile as the test sets it.
class ScriptedActiveProfile final : public ActiveProfile {
public:
    // The subject is shared with the test, which can call add() on it later and so change the
    // profile under a card that is already open.
    explicit ScriptedActiveProfile(std::shared_ptr<ProfileSource> source)
        : m_source(std::move(source)) {}
    Stream<std::optional<ProfileEntity>> build(Ref&) override { return m_source->stream(); }

private:
    std::shared_ptr<ProfileSource> m_source;
};

// No subscription data is set here, so in these tests the term of a local profile follows from its
// name: "Premium 30D", "Day pass 12h" and "Old 0D" carry one, "Home" does not.
std::optional<ProfileEntity> local(const QString& name) {
    return LocalProfileEntity{.id = QStringLiteral("l"), .active = true, .name = name};
}

// Expires `daysLeft` days and a few hours from now.
std::optional<ProfileEntity> remote(const QString& name, int daysLeft) {
    RemoteProfileEntity profile{.id = QStringLiteral("r"), .active = true, .name = name};
    // The five extra hours keep the number of full days steady while the test runs. With daysLeft
    // 2 the end is 53 hours away, still two full days a moment later, where exactly 48 hours would
    // already have slipped to one.
    profile.subInfo =
        SubscriptionInfo{.expire = QDateTime::currentDateTime().addMSecs(daysLeft * kDayMs + 5 * 3600 * 1000)};
    return profile;
}

const QUrl kShop(QStringLiteral("https://zelnovpn.com/shop"));
const QUrl kBot(QStringLiteral("https://t.me/zelnovpn_bot"));
// Differs from kBot in the query alone, so the exact comparisons below tell the renewal target
// from the buying one.
const QUrl kRenewBot(QStringLiteral("https://t.me/zelnovpn_bot?start=renew"));

class SubscriptionCardTest : public MonitoringViewFixture {
protected:
    // The caller's overrides come first in the list and those for the profile and the launcher are
    // appended. All of them are in place before the widget is built, since it is given the
    // finished container.
    void openCard(std::optional<ProfileEntity> profile, std::vector<Override> overrides = {}) {
        source = std::make_shared<ProfileSource>(std::move(profile));
        overrides.push_back(activeProfileProvider.overrideWith(
            [source = source] { return std::make_unique<ScriptedActiveProfile>(source); }));
        // The provider gets the interface, while the fixture keeps the concrete fake to read
        // launched and to set launchable.
        overrides.push_back(urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher)));
        open(std::move(overrides));
        prepareView();
        card = std::make_unique<SubscriptionManagerWidget>(*container);
        card->setFixedWidth(220);
        card->show();
        settleCard();
    }
    // Past the 400 ms of a perpetual key and the cross-fade.
    void settleCard() {
        // Both conditions are needed: the key names the incoming card as soon as it is current,
        // while the outgoing one can still be fading beside it.
        waitUntil([&] { return card->key() != QStringLiteral("loading") && !card->isCrossFading(); });
        settle();
    }
    void TearDown() override {
        card.reset();
        MonitoringViewFixture::TearDown();
    }
    // Searches the current card instead of the whole widget, because during a cross-fade two cards
    // exist and their children can have the same names. Gives null when the row is absent, which
    // the tests use as a finding of its own.
    SubscriptionStatusRow* row(const char* name) const {
        return card->card()->findChild<SubscriptionStatusRow*>(QString::fromLatin1(name));
    }
    QPushButton* button(const char* name) const {
        return card->card()->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The card's face, inside its top padding.
    QColor face() const {
        // Samples the middle column four pixels below the top, clear of the corners and of the
        // content. The width is taken from the grabbed image, so the column is in the image's own
        // pixels.
        const QImage image = card->card()->grab().toImage();
        return image.pixelColor(image.width() / 2, 4);
    }

    std::shared_ptr<ProfileSource> source;
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::unique_ptr<SubscriptionManagerWidget> card;
};

// One row of the table below: a profile and the look it must produce. The optional fields also say
// whether a row or button may exist at all, so absence is tested as strictly as presence.
struct CardViewCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // A function and not a value, because remote() counts from the current time: the expiry is
    // worked out when the case runs, not when the table is set up.
    std::function<std::optional<ProfileEntity>()> profile;
    QColor face;
    Icon statusIcon;
    QColor statusColour;
    // Empty: no name row.
    std::optional<Icon> nameIcon;
    // Empty: no renew button.
    const char* renew;
    // Compared only when a renew button is found, so cases without one leave it empty.
    QUrl renewOpens;
};

class SubscriptionCardViewTest : public SubscriptionCardTest, public ::testing::WithParamInterface<CardViewCase> {};

TEST_P(SubscriptionCardViewTest, FrameRowsAndRenewButton) {
    const CardViewCase& c = GetParam();
    openCard(c.profile());
    // rgb() yields an opaque value, so a difference in alpha does not count here.
    EXPECT_EQ(face().rgb(), c.face.rgb());
    ASSERT_NE(row("subscriptionStatusRow"), nullptr);
    EXPECT_EQ(row("subscriptionStatusRow")->icon(), c.statusIcon);
    EXPECT_EQ(row("subscriptionStatusRow")->colour().rgb(), c.statusColour.rgb());
    SubscriptionStatusRow* name = row("subscriptionNameRow");
    // Compares presence with expectation in both directions: a missing row fails, and so does one
    // that should not be there. After this the null check below merely picks the branch.
    ASSERT_EQ(name != nullptr, c.nameIcon.has_value());
    if (name) {
        EXPECT_EQ(name->icon(), *c.nameIcon);
        // Calls the case's function a second time. A remote profile then gets a slightly later
        // expiry, but the name is the same.
        EXPECT_EQ(name->text(), c.profile()->name());
    }
    QPushButton* renew = button("subscriptionRenew");
    ASSERT_EQ(renew != nullptr, QByteArray(c.renew).size() > 0);
    if (renew) {
        EXPECT_EQ(renew->text(), QString::fromUtf8(c.renew));
        renew->click();
        // Comparing the whole list also proves that one click opened one address.
        EXPECT_EQ(launcher->launched, QList<QUrl>{c.renewOpens});
    }
    EXPECT_NE(card->card()->findChild<QFrame*>(QStringLiteral("subscriptionDivider")), nullptr);
}

const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kGreen(0x00, 0xC8, 0x53);
const QColor kGrey(0xB3, 0xB3, 0xB3);
const QColor kGold(0xFF, 0xD7, 0x00);
const QColor kPlainFace(0x2C, 0x2C, 0x2C);

// Two days left give the warning look and renewal through the bot, four days the plain look and
// the shop. A key of 12 hours still counts as active and not as expiring, although it is shorter
// than both. A name without a term gives the gold look without a renew button, and "0D" counts as
// expired, which swaps the vpnKey icon for key but keeps the name row.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubscriptionCardViewTest,
    ::testing::Values(CardViewCase{"twoDaysLeftRenewsThroughTheBot", [] { return remote(QStringLiteral("Family"), 2); },
                                   QColor(0x2A, 0x1A, 0x06), Icon::warning, kOrange, Icon::subscriptions, "⚡ ПРОДЛИТЬ",
                                   kRenewBot},
                      CardViewCase{"fourDaysLeftRenewsInTheShop", [] { return remote(QStringLiteral("Family"), 4); },
                                   kPlainFace, Icon::verified, kGreen, Icon::subscriptions, "ПРОДЛИТЬ", kShop},
                      CardViewCase{"hourTokenOnlyIsActiveNotExpiring",
                                   [] { return local(QStringLiteral("Day pass 12h")); }, kPlainFace, Icon::timelapse,
                                   kGreen, Icon::vpnKey, "ПРОДЛИТЬ", kShop},
                      CardViewCase{"keyWithoutEndIsGold",
                                   [] { return local(QStringLiteral("Home")); },
                                   QColor(0x1E, 0x1A, 0x06),
                                   Icon::allInclusive,
                                   kGold,
                                   Icon::vpnKey,
                                   "",
                                   {}},
                      CardViewCase{"expiredKeepsTheNameWithAKey",
                                   [] { return local(QStringLiteral("Old 0D")); },
                                   kPlainFace,
                                   Icon::info,
                                   kGrey,
                                   Icon::key,
                                   "",
                                   {}},
                      CardViewCase{"noProfileHasNoNameRow",
                                   [] { return std::optional<ProfileEntity>(); },
                                   kPlainFace,
                                   Icon::info,
                                   kGrey,
                                   std::nullopt,
                                   "",
                                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SubscriptionCardTest, BuyButtonsOpenTheBotWithoutParametersAndTheShop) {
    openCard(std::nullopt);
    EXPECT_EQ(button("subscriptionBuyInMessenger")->text(), QStringLiteral("Купить в ТГ"));
    EXPECT_EQ(button("subscriptionBuyOnSite")->text(), QStringLiteral("Купить на сайте"));
    button("subscriptionBuyInMessenger")->click();
    button("subscriptionBuyOnSite")->click();
    // From here the fake refuses to launch. The third click must add nothing, which is why the
    // list below ends after two addresses.
    launcher->launchable = false;
    button("subscriptionBuyOnSite")->click();
    EXPECT_EQ(launcher->launched, (QList<QUrl>{kBot, kShop}));
    EXPECT_EQ(button("subscriptionBuyInMessenger")->height(), 28);
}

TEST_F(SubscriptionCardTest, AStatusThatFailsShowsTheErrorCardWithTheBuyButtonsOnly) {
    openCard(std::nullopt, {subscriptionStatusProvider.overrideWith([](Ref&) -> QCoro::Task<SubscriptionStatus> {
                 throw std::runtime_error("no status");
                 // Never reached, but its co_return makes the lambda a coroutine. The exception is
                 // therefore kept in the task and appears when that is awaited; without this line
                 // it would leave the call itself.
                 co_return SubscriptionStatus{};
             })});
    EXPECT_EQ(card->key(), QStringLiteral("error"));
    EXPECT_EQ(row("subscriptionStatusRow")->text(), QStringLiteral("Ошибка проверки"));
    EXPECT_EQ(row("subscriptionStatusRow")->colour().rgb(), kOrange.rgb());
    // Counting all buttons of the card shows that nothing stands beside the two for buying, a
    // renew button included.
    EXPECT_EQ(card->card()->findChildren<QPushButton*>().size(), 2);
    EXPECT_EQ(card->card()->findChild<QFrame*>(QStringLiteral("subscriptionDivider")), nullptr);
}

TEST_F(SubscriptionCardTest, AChangeOfTheProfileCrossFadesThroughTheLoadingCard) {
    openCard(local(QStringLiteral("Premium 30D")));
    // The key contains the profile's name, so it tells which profile the current card was built
    // for.
    EXPECT_EQ(card->key(), QStringLiteral("data_true_false_Premium 30D_false"));
    EXPECT_EQ(row("subscriptionStatusRow")->text().left(5), QStringLiteral("≈ до "));
    // Kept to recognise the outgoing card later by its address. It is compared but not
    // dereferenced, as the card is gone once the fade is over.
    QFrame* before = card->card();

    source->add(local(QStringLiteral("Home")));
    // The loading card is a passing state, so it has to be caught here before anything settles.
    ASSERT_TRUE(waitUntil([&] { return card->key() == QStringLiteral("loading"); }));
    EXPECT_TRUE(card->isCrossFading());
    EXPECT_NE(card->card()->findChild<QLabel*>(QStringLiteral("subscriptionLoading")), nullptr);
    // Two cards at once are the sign of a running cross-fade: the loading card coming in and the
    // old one going out.
    EXPECT_EQ(card->findChildren<QFrame*>(QStringLiteral("subscriptionManagerCard")).size(), 2);
    EXPECT_TRUE(card->findChildren<QFrame*>(QStringLiteral("subscriptionManagerCard")).contains(before));

    settleCard();
    EXPECT_EQ(card->key(), QStringLiteral("data_true_true_Home_false"));
    // The removal of the old card gets a wait of its own, because it may come after the fade has
    // reported its end.
    ASSERT_TRUE(
        waitUntil([&] { return card->findChildren<QFrame*>(QStringLiteral("subscriptionManagerCard")).size() == 1; }));
    // An effect left on the card after the fade would keep changing how it is drawn.
    EXPECT_EQ(card->card()->graphicsEffect(), nullptr);
}

TEST_F(SubscriptionCardTest, Screenshots) {
    if (!wantsShots())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    // openCard is not used here because it would build a card standing alone; the app creates its
    // own through the composition. The first profile must be in the subject before the container
    // opens.
    source = std::make_shared<ProfileSource>(remote(QStringLiteral("ZelnoVPN Premium"), 2));
    open({activeProfileProvider.overrideWith(
              [source = source] { return std::make_unique<ScriptedActiveProfile>(source); }),
          urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher))});
    runTask(container->notifier(Preferences::introCompleted).update(true));
    App app(*container, Composition{.subscription = [](ProviderContainer& scope) -> QWidget* {
                                        return new SubscriptionManagerWidget(scope);
                                    },
                                    .statistics = [](ProviderContainer& scope) -> QWidget* {
                                        return new SideBarStatsOverview(scope);
                                    }});
    app.resize(1280, 900);
    app.show();
    ASSERT_TRUE(waitUntil([&] { return app.root()->shell() != nullptr; }));
    const std::pair<const char*, std::optional<ProfileEntity>> shown[] = {
        {"expiring", remote(QStringLiteral("ZelnoVPN Premium"), 2)},
        {"active", remote(QStringLiteral("ZelnoVPN Premium"), 24)},
        {"perpetual", local(QStringLiteral("Home server"))},
        {"none", std::nullopt}};
    for (const auto& [name, profile] : shown) {
        source->add(profile);
        // A longer pause than usual, to let the loading card and the cross-fade pass before the
        // shots are taken.
        settle(800);
        for (const auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
            runTask(container->notifier(themePreferencesProvider).changeThemeMode(mode));
            shoot(app, QStringLiteral("home-subscription-%1-%2").arg(QString::fromLatin1(name)).arg(nameOf(mode)));
        }
    }
}

} // namespace
} // namespace zelno::test
