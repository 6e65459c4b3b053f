/*
 * Exercises the home page's widgets, first each on its own and then assembled in HomeView: the
 * delay indicator, the proxy footer, the profile tile, the banner and the quick settings tab. Most
 * tests set a state, show the host and read back texts, accessible names and visibility, or count
 * signals after a simulated click. What no getter tells, such as colours, reading direction and
 * drawn texts, is checked in rendered pixels, with paintedWithoutFace(), inkColumns() and
 * inkHalf() as tools. Application-wide settings like direction, style sheet and palette are put
 * back after the tests that change them, as later tests share the same application.
 */
#include "core/localization/translations.h"
#include "features/home/model/connect_button_state.h"
#include "features/home/view/business_banner.h"
#include "features/home/view/connection_button.h"
#include "features/home/view/home_view.h"
#include "features/profile/view/profile_card.h"
#include "features/profile/view/profile_tile.h"
#include "features/proxy/view/active_proxy_delay_indicator.h"
#include "features/proxy/view/active_proxy_footer.h"
#include "picture_colour.h"
#include "state/scheduler.h"
#include "test_support.h"
#include "ui/cross_fade_text_button.h"
#include "ui/glyph_label.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

namespace zelno {
namespace {

struct DelayCase {
    const char* name;
    std::optional<int> delayMs;
    bool visible;
    QString text;
    QString announced;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DelayCase. Failures then name the case instead of dumping its bytes.
void PrintTo(const DelayCase& value, std::ostream* out) {
    *out << value.name;
}

class DelayIndicatorTest : public testing::TestWithParam<DelayCase> {};

TEST_P(DelayIndicatorTest, ShowsAndAnnouncesTheDelay) {
    const Translations t;
    QWidget host;
    ActiveProxyDelayIndicator indicator(&host);
    indicator.retranslate(t);
    // isVisible() is true only when the parents are shown as well, so without this line each case
    // would read as hidden.
    host.show();
    indicator.setDelay(GetParam().delayMs);
    EXPECT_EQ(indicator.isVisible(), GetParam().visible);
    EXPECT_EQ(indicator.shownText(), GetParam().text);
    if (GetParam().visible) {
        EXPECT_EQ(indicator.accessibleName(), GetParam().announced);
    }
}

// No value hides the indicator and 0 means the test is still running, with an announcement but no
// text. The last valid delay is 65000 and 65001 is a timeout; the tray model draws its line one
// lower and no longer counts 65000 as connected.
INSTANTIATE_TEST_SUITE_P(Cases, DelayIndicatorTest,
                         testing::Values(DelayCase{"NoProxy", std::nullopt, false, "", ""},
                                         DelayCase{"Untested", 0, true, "", "Delay: testing..."},
                                         DelayCase{"Fastest", 1, true, "1 ms", "Delay: 1ms"},
                                         DelayCase{"LastInTime", 65000, true, "65000 ms", "Delay: 65000ms"},
                                         DelayCase{"TimedOut", 65001, true, "Timeout", "Delay test timeout"}));

// The placeholder's shimmer is the one animation that runs on by itself while connected, so it must cost nothing
// where nobody sees it: a window hidden to the tray, a minimised window, another page shown.
TEST(DelayIndicatorShimmer, TicksOnlyWhileUntestedAndOnScreen) {
    const Translations t;
    // The stack takes ownership of the pages added to it, and the indicator belongs to its page,
    // so none of the plain `new` calls below needs a delete.
    QStackedWidget window;
    auto* page = new QWidget;
    auto* otherPage = new QWidget;
    window.addWidget(page);
    window.addWidget(otherPage);
    auto* indicator = new ActiveProxyDelayIndicator(page);
    indicator->retranslate(t);
    window.show();
    EXPECT_FALSE(indicator->isShimmering()) << "no active proxy";
    indicator->setDelay(0);
    EXPECT_TRUE(indicator->isShimmering()) << "untested";

    window.hide();
    EXPECT_FALSE(indicator->isShimmering()) << "window hidden to the tray";
    window.show();
    EXPECT_TRUE(indicator->isShimmering()) << "window shown again";

    window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(indicator->isShimmering()) << "window minimised";
    window.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(indicator->isShimmering()) << "window restored";

    window.setCurrentWidget(otherPage);
    EXPECT_FALSE(indicator->isShimmering()) << "another page shown";
    window.setCurrentWidget(page);
    EXPECT_TRUE(indicator->isShimmering()) << "its page shown again";

    indicator->setDelay(80);
    EXPECT_FALSE(indicator->isShimmering()) << "delay known";
    indicator->setDelay(0);
    // Goes from untested straight to no proxy, so the shimmer is running when the proxy disappears
    // and has to be stopped by this call.
    indicator->setDelay(std::nullopt);
    EXPECT_FALSE(indicator->isShimmering()) << "no active proxy any more";
    // Here the window is hidden first and the delay set afterwards, the reverse of the case above:
    // setting a delay must not start the animation unseen.
    window.hide();
    indicator->setDelay(0);
    EXPECT_FALSE(indicator->isShimmering()) << "untested while the window is hidden";
}

// A proxy with a tested delay of 80 and a German exit. The markup in its name is deliberate: a
// label that took it for rich text would swallow the tags. An empty `ip` stands for an address
// that is not known yet.
qcore::OutboundInfo proxyWithIp(const std::string& ip) {
    qcore::OutboundInfo proxy;
    proxy.set_tag("de-1");
    proxy.set_tagdisplay("Frankfurt <b>1</b>");
    proxy.set_type("vless");
    proxy.set_urltestdelay(80);
    proxy.mutable_ipinfo()->set_ip(ip);
    proxy.mutable_ipinfo()->set_country_code("DE");
    return proxy;
}

class ActiveProxyFooterTest : public testing::Test {
protected:
    void SetUp() override {
        footer.retranslate(t);
        host.show();
    }
    const Translations t;
    // Declared before the footer, so the footer is destroyed first and takes itself off its
    // parent. The other way round, the host would try to delete a member as its child.
    QWidget host;
    ActiveProxyFooter footer{&host};
};

TEST_F(ActiveProxyFooterTest, TheIpIsMaskedUntilRevealedAndTheNameIsPlainText) {
    footer.setProxy(proxyWithIp("203.0.113.9"));
    EXPECT_TRUE(footer.isVisible());
    EXPECT_EQ(footer.shownIp(), "203.*.*.9");
    EXPECT_EQ(footer.ipButton()->accessibleName(), "Hidden");
    // The name's label is found by its text, as the footer offers no getter for it here.
    const auto labels = footer.findChildren<QLabel*>();
    const auto tag =
        std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text().contains("Frankfurt"); });
    ASSERT_NE(tag, labels.end());
    EXPECT_EQ((*tag)->textFormat(), Qt::PlainText);

    QSignalSpy revealed(&footer, &ActiveProxyFooter::ipShownChanged);
    // A click only reports the wish to reveal the address. The test then plays the listener and
    // hands the value back through setIpShown().
    QTest::mouseClick(footer.ipButton(), Qt::LeftButton);
    ASSERT_EQ(revealed.count(), 1);
    EXPECT_TRUE(revealed.at(0).at(0).toBool());
    footer.setIpShown(true);
    EXPECT_EQ(footer.shownIp(), "203.0.113.9");
    EXPECT_EQ(footer.ipButton()->accessibleName(), "IP address");
}

TEST_F(ActiveProxyFooterTest, AnUnknownIpAsksForATestAndNoProxyHidesTheCard) {
    footer.setProxy(proxyWithIp(""));
    EXPECT_EQ(footer.shownIp(), "Unknown IP");
    QSignalSpy tests(&footer, &ActiveProxyFooter::urlTestRequested);
    // With no address to reveal, the same button asks for a new test instead.
    QTest::mouseClick(footer.ipButton(), Qt::LeftButton);
    EXPECT_EQ(tests.count(), 1);

    footer.setProxy(std::nullopt);
    EXPECT_FALSE(footer.isVisible());
}

// Each connection shows the card again: the flag keeps its icon, whose pictures Qt's pixmap cache would otherwise keep
// once more at every connection; another exit country gets an icon of its own.
TEST_F(ActiveProxyFooterTest, TheFlagKeepsItsIconWhileItShowsTheSameCountry) {
    footer.setProxy(proxyWithIp("203.0.113.9"));
    // A cache key stays the same while the same icon is kept and changes when one is built anew,
    // even if it looks alike. That makes it the measure for whether the flag was rebuilt between
    // two connections.
    const auto shown = footer.flagButton()->icon().cacheKey();
    footer.setProxy(std::nullopt);
    footer.setProxy(proxyWithIp("203.0.113.9"));
    EXPECT_EQ(footer.flagButton()->icon().cacheKey(), shown);

    auto elsewhere = proxyWithIp("198.51.100.4");
    // Only the country is changed on purpose: the flag's icon depends on it, and a new address
    // alone is not what this check is about.
    elsewhere.mutable_ipinfo()->set_country_code("FR");
    footer.setProxy(elsewhere);
    EXPECT_NE(footer.flagButton()->icon().cacheKey(), shown);
}

TEST_F(ActiveProxyFooterTest, ALongPressOnTheIpTestsTheDelayAndLeavesItMasked) {
    footer.setProxy(proxyWithIp("203.0.113.9"));
    QSignalSpy tests(&footer, &ActiveProxyFooter::urlTestRequested);
    QSignalSpy revealed(&footer, &ActiveProxyFooter::ipShownChanged);

    QTest::mousePress(footer.ipButton(), Qt::LeftButton);
    // Long enough to count as a long press. The release that follows must not also act as a click,
    // hence no reveal below.
    QTest::qWait(650);
    QTest::mouseRelease(footer.ipButton(), Qt::LeftButton);
    EXPECT_EQ(tests.count(), 1);
    EXPECT_EQ(revealed.count(), 0);

    // Separates the next tap from the long press, to show that the press left nothing behind that
    // would swallow it.
    QTest::qWait(500);
    QTest::mouseClick(footer.ipButton(), Qt::LeftButton);
    EXPECT_EQ(revealed.count(), 1) << "a tap after it still reveals";
    EXPECT_EQ(tests.count(), 1);
}

// Revealing or masking the IP cross-fades its two forms; the IP of another proxy shows at once.
TEST_F(ActiveProxyFooterTest, RevealingTheIpCrossFadesItsTwoFormsAndANewProxyShowsAtOnce) {
    footer.setProxy(proxyWithIp("203.0.113.9"));
    auto* ip = qobject_cast<CrossFadeTextButton*>(footer.ipButton());
    ASSERT_TRUE(ip);

    footer.setIpShown(true);
    EXPECT_TRUE(ip->isFading());
    // The footer already names the new form while the old one is still fading out.
    EXPECT_EQ(footer.shownIp(), "203.0.113.9");
    ASSERT_TRUE(test::waitUntil([ip] { return !ip->isFading(); }));

    footer.setProxy(proxyWithIp("198.51.100.7"));
    // A fade here would blend the addresses of two different proxies, so the change is immediate
    // although the address is still revealed.
    EXPECT_FALSE(ip->isFading());
    EXPECT_EQ(footer.shownIp(), "198.51.100.7");
    footer.setIpShown(false);
    EXPECT_TRUE(ip->isFading());
    EXPECT_EQ(footer.shownIp(), "198.*.*.7");
}

// The flag carries the hosting organisation's badge, in its colour, over its lower corner, and says whose it is.
TEST_F(ActiveProxyFooterTest, AKnownHostingOrganisationPutsItsBadgeOnTheFlag) {
    // Sets a proxy with this organisation on the one footer and returns a single pixel of its
    // flag's icon, drawn at 48 by 48.
    const auto badgeColourOf = [this](const std::string& organisation) {
        qcore::OutboundInfo proxy = proxyWithIp("203.0.113.9");
        proxy.mutable_ipinfo()->set_org(organisation);
        footer.setProxy(proxy);
        // Inside the badge's circle, above its mark.
        return footer.flagButton()->icon().pixmap(48).toImage().pixelColor(38, 30);
    };
    const QColor hetzner = badgeColourOf("AS24940 Hetzner Online GmbH");
    EXPECT_EQ(footer.flagButton()->accessibleDescription(), "Organization AS24940 Hetzner Online GmbH");
    // A range rather than an exact colour: strong red with hardly any green or blue.
    EXPECT_TRUE(hetzner.red() > 190 && hetzner.green() < 40 && hetzner.blue() < 70) << hetzner.name().toStdString();
    // Set on the same footer after the badge was shown, so this also proves that an unknown
    // organisation takes the badge and its description away again.
    const QColor plain = badgeColourOf("Deutsche Telekom AG");
    EXPECT_EQ(footer.flagButton()->accessibleDescription(), "");
    EXPECT_NE(plain, hetzner) << "the flag itself shows there";
}

RemoteProfileEntity remoteProfile() {
    RemoteProfileEntity profile;
    profile.id = QStringLiteral("id-1");
    profile.active = true;
    profile.name = QStringLiteral("Work <i>VPN</i>");
    profile.url = QStringLiteral("https://sub.example/s");
    SubscriptionInfo info;
    // The LL suffix makes the product 64 bits wide. 10 * 1024 * 1024 * 1024 is 10737418240, which
    // does not fit a 32-bit int.
    info.download = 1024LL * 1024 * 1024;
    info.total = 10LL * 1024 * 1024 * 1024;
    // The extra minute keeps the remaining time above twelve whole days while the test runs, so
    // the card goes on saying "12 days remaining".
    info.expire = Scheduler::current().wallNow().addDays(12).addSecs(60);
    profile.subInfo = info;
    return profile;
}

// Has no subscription and so nothing to update, which is why the main tile shows no action button
// for it.
LocalProfileEntity localProfile() {
    LocalProfileEntity profile;
    profile.id = QStringLiteral("id-2");
    profile.name = QStringLiteral("Pasted");
    return profile;
}

// The part `area` of the card the tile paints, on a clear face: what is drawn on the card, not the card. Taken as
// active, a list's card casts no shadow; its outline runs along the edges only.
QImage paintedWithoutFace(const ProfileTile& tile, const QRect& area) {
    // A copy, so clearing the face colours does not reach the tile itself.
    ProfileCard card = tile.card();
    card.palette.setColor(QPalette::Base, Qt::transparent);
    card.palette.setColor(QPalette::Midlight, Qt::transparent);
    card.active = true;
    QImage picture(tile.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Paints the complete card at its usual place and cuts out `area` afterwards, so `area` is in
    // the tile's own coordinates, as ProfileCardLayout gives them.
    paintProfileCard(painter, card, tile.rect());
    painter.end();
    return picture.copy(area);
}

TEST(ProfileTileTest, TheMainTileOfASubscriptionOffersAnUpdateAndShowsItsLine) {
    const Translations t;
    QWidget host;
    ProfileTile tile(true, &host);
    tile.retranslate(t);
    tile.setProfile(remoteProfile());
    host.show();
    EXPECT_EQ(tile.accessibleName(), "View all profiles");
    EXPECT_TRUE(tile.actionButton()->isVisible());
    EXPECT_EQ(tile.actionButton()->toolTip(), "Update profile");
    const ProfileCard card = tile.card();
    // Asserted, because the comparison below dereferences the line.
    ASSERT_TRUE(card.line);
    EXPECT_EQ((QStringList{card.name, card.line->traffic, card.line->remaining}),
              (QStringList{"Work <i>VPN</i>", "1GiB / 10GiB", "12 days remaining"}));
    // What the card shows, as a screen reader says it.
    EXPECT_EQ(tile.accessibleDescription(),
              "Active profile name: \"Work <i>VPN</i>\".\n1GiB of 10GiB traffic consumed\n12 days remaining");

    QSignalSpy updates(&tile, &ProfileTile::updateRequested);
    QTest::mouseClick(tile.actionButton(), Qt::LeftButton);
    EXPECT_EQ(updates.count(), 1);
}

// Both tiles get the same profile, so only the first constructor argument, main tile or list row,
// accounts for the difference.
TEST(ProfileTileTest, ALocalProfileHasNoActionOnTheMainTileButAMenuInTheList) {
    const Translations t;
    QWidget host;
    ProfileTile mainTile(true, &host);
    ProfileTile listTile(false, &host);
    for (ProfileTile* tile : {&mainTile, &listTile}) {
        tile->retranslate(t);
        tile->setProfile(localProfile());
    }
    host.show();
    EXPECT_FALSE(mainTile.actionButton()->isVisible());
    EXPECT_TRUE(listTile.actionButton()->isVisible());
    EXPECT_EQ(listTile.accessibleName(), "Select \"Pasted\" as active profile");
}

// Glyphs on the home page's cards take their colours when drawn, so a new theme reaches them without anything
// setting them again.
TEST(HomeCardGlyphs, FollowANewPalette) {
    if (!Icons::isAvailable())
        GTEST_SKIP() << "the icon font is not installed";
    const Translations t;
    QWidget host;
    ProfileTile tile(true, &host);
    tile.retranslate(t);
    tile.setProfile(remoteProfile());
    ActiveProxyFooter footer(&host);
    footer.retranslate(t);
    qcore::OutboundInfo proxy = proxyWithIp("203.0.113.9");
    // Without a country there is no flag to show and a globe glyph takes its place, which follows
    // the text colour.
    proxy.mutable_ipinfo()->set_country_code("");
    footer.setProxy(proxy);
    host.resize(600, 400);
    host.show();
    // Renders the label without its window background, so only the glyph leaves colour on the
    // clear pixmap.
    const auto glyph = [](QWidget* label) {
        QPixmap drawn(label->size());
        drawn.fill(Qt::transparent);
        label->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        return test::solidestColourOf(drawn.toImage());
    };
    const auto icon = [](QAbstractButton* button) {
        return test::solidestColourOf(button->icon().pixmap(button->iconSize()).toImage());
    };
    // Two rounds, dark text and then light. The second one matters most: by then everything has
    // been drawn once, and only the palette changes, so a glyph that kept its first colour fails
    // there.
    for (const auto& [text, accent] : {std::pair{QColor(0x1C, 0x1B, 0x1F), QColor(0x00, 0x6E, 0x2C)},
                                       std::pair{QColor(0xE6, 0xE1, 0xE5), QColor(0x7B, 0xDB, 0x8B)}}) {
        QPalette palette = host.palette();
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Highlight, accent);
        // Set on the host alone; Qt passes it on to the children.
        host.setPalette(palette);
        EXPECT_EQ(
            test::solidestColourOf(paintedWithoutFace(tile, ProfileCardLayout::of(tile.card(), tile.rect()).arrow)),
            text)
            << "the tile's arrow";
        EXPECT_EQ(icon(tile.actionButton()), accent) << "the tile's update button";
        const auto footerGlyphs = footer.findChildren<GlyphLabel*>();
        ASSERT_EQ(footerGlyphs.size(), 1);
        EXPECT_EQ(glyph(footerGlyphs.first()), text) << "the footer's arrow";
        const auto buttons = footer.findChildren<QToolButton*>();
        // The footer has two tool buttons of interest, and the flag is the one that is not the
        // address.
        const auto flag =
            std::find_if(buttons.begin(), buttons.end(), [&](QToolButton* b) { return b != footer.ipButton(); });
        ASSERT_NE(flag, buttons.end());
        EXPECT_EQ(icon(*flag), text) << "the globe standing for an unknown country";
    }
}

// The first and last columns of `picture` holding ink, or none.
std::optional<std::pair<int, int>> inkColumns(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    std::optional<std::pair<int, int>> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // Half-covered or stronger pixels count as ink, so the faint edge of smoothed text
            // does not widen the result.
            if (image.pixelColor(x, y).alpha() >= 128) {
                // The first column is kept from the first hit and the last one moves along: ink in
                // columns 3, 4 and 7 gives (3, 7). One pixel is enough for a column, hence the
                // break.
                columns = std::pair(columns ? columns->first : x, x);
                break;
            }
        }
    }
    return columns;
}

// The side of `picture` its ink keeps to: "left" or "right" when all of it lies in that half.
QString inkHalf(const QImage& picture) {
    const auto columns = inkColumns(picture);
    if (!columns)
        return QStringLiteral("no ink");
    // For a picture 100 pixels wide the halves are columns 0 to 49 and 50 to 99. Ink from 49 to 50
    // gives "both", and an empty picture "no ink", so neither can pass for a side.
    if (columns->second < picture.width() / 2)
        return QStringLiteral("left");
    if (columns->first >= picture.width() / 2)
        return QStringLiteral("right");
    return QStringLiteral("both");
}

// The application's direction, as the language sets it, for one test.
class ReadingDirectionTest : public testing::TestWithParam<Qt::LayoutDirection> {
protected:
    void SetUp() override { QApplication::setLayoutDirection(GetParam()); }
    // The direction belongs to the whole application, so a test that left it reversed would mirror
    // the widgets of those after it.
    void TearDown() override { QApplication::setLayoutDirection(Qt::LeftToRight); }
    // The half in which reading begins, in the words inkHalf() uses.
    QString start() const { return GetParam() == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left"); }
};

// A card paints its name where its reading starts, whatever script the name is in: beside the update button of the
// home card, at the start of a list row.
TEST_P(ReadingDirectionTest, ACardsNameStandsAtItsStart) {
    const Translations t;
    for (const bool isMain : {true, false}) {
        SCOPED_TRACE(isMain ? "home" : "list");
        QWidget host;
        ProfileTile tile(isMain, &host);
        tile.retranslate(t);
        RemoteProfileEntity profile = remoteProfile();
        // A Latin name in both directions: placed by its own script it would stand on the left in
        // the right-to-left run and fail. It is also short enough to fit in one half of its area.
        profile.name = QStringLiteral("Loopback");
        tile.setProfile(profile);
        tile.setGeometry(0, 0, 500, tile.heightForWidth(500));
        host.show();
        EXPECT_EQ(inkHalf(paintedWithoutFace(tile, ProfileCardLayout::of(tile.card(), tile.rect()).name)), start());
    }
}

// The delay's icon leads it, the figure after it.
TEST_P(ReadingDirectionTest, TheDelaysIconLeads) {
    const Translations t;
    QWidget host;
    ActiveProxyDelayIndicator indicator(&host);
    indicator.retranslate(t);
    host.show();
    indicator.setDelay(80);
    // Much wider than the content needs, so that leading and trailing content land in different
    // halves.
    indicator.setGeometry(0, 0, 400, indicator.sizeHint().height());
    const auto paint = [&indicator] {
        QImage picture(indicator.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        indicator.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        return picture;
    };
    EXPECT_EQ(inkHalf(paint()), start());
    // visualRect() mirrors the strip for right-to-left: 30 pixels at the start of a 400 pixel wide
    // indicator are columns 0 to 29, or 370 to 399 when mirrored. Ink in the starting half alone
    // would not show that the icon comes before the figure.
    const QRect icon = QStyle::visualRect(GetParam(), indicator.rect(), QRect(0, 0, 12 + 18, indicator.height()));
    EXPECT_TRUE(inkColumns(paint().copy(icon))) << "the icon at the outer edge";
}

// The banner's chevron points where the reading goes, also after the language changed.
TEST_P(ReadingDirectionTest, TheBannersChevronPointsAlongTheReading) {
    if (!Icons::isAvailable())
        GTEST_SKIP() << "the icon font is not installed";
    BusinessBanner banner;
    auto* arrow = banner.findChild<QLabel*>(QStringLiteral("businessBannerArrow"));
    ASSERT_NE(arrow, nullptr);
    const auto pointsAlong = [arrow](Qt::LayoutDirection direction) {
        // Compares pixels with a chevron drawn for the given direction at the same size, colour
        // and device pixel ratio; a difference in one of these would fail just like a wrong
        // direction.
        return arrow->pixmap().toImage() == Icons::pixmap(Icons::alongReading(Icon::chevronRight, direction), 20,
                                                          FixedColours::onHomeFaint, arrow->devicePixelRatioF())
                                                .toImage();
    };
    EXPECT_TRUE(pointsAlong(GetParam()));
    const Qt::LayoutDirection other = GetParam() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
    // Turns the banner alone while the application keeps its direction, so the arrow has to react
    // to the change and not only to the direction it was built with.
    banner.setLayoutDirection(other);
    EXPECT_TRUE(pointsAlong(other));
}

INSTANTIATE_TEST_SUITE_P(Directions, ReadingDirectionTest, testing::Values(Qt::LeftToRight, Qt::RightToLeft),
                         [](const testing::TestParamInfo<Qt::LayoutDirection>& info) {
                             return info.param == Qt::RightToLeft ? "rightToLeft" : "leftToRight";
                         });

class HomeViewTest : public testing::Test {
protected:
    void SetUp() override {
        view.retranslate(t);
        view.resize(1280, 900);
        view.show();
    }
    const Translations t;
    HomeView view;
};

TEST_F(HomeViewTest, TheAddButtonIsNamedAndTheQuickSettingsWaitForAProfile) {
    EXPECT_EQ(view.addButton()->objectName(), "profile_add_button");
    EXPECT_EQ(view.addButton()->accessibleName(), "Add profile");
    EXPECT_FALSE(view.quickSettingsTab()->isVisible());
    EXPECT_TRUE(view.banner()->isVisible());
    // The tab is hidden until it is asked for; the view does not look for a profile by itself in
    // this test.
    view.setQuickSettingsShown(true);
    EXPECT_TRUE(view.quickSettingsTab()->isVisible());
    EXPECT_EQ(view.quickSettingsTab()->text(), "Quick setting options");
}

// The home page is dark in every theme: its cards and their texts must not take the light theme's colours.
class HomeViewThemeTest : public testing::TestWithParam<bool> {
protected:
    // The theme puts a style sheet and a palette on the application itself. Both are cleared here,
    // or the next test would start with this one's colours.
    void TearDown() override {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }
};

TEST_P(HomeViewThemeTest, TheCardsStayDarkWithLightTexts) {
    const AppTheme theme(AppThemeMode::light, QStringLiteral("Emoji"));
    // The parameter alone decides which theme is applied: true for dark, false for light.
    AppTheme::apply(*qApp, GetParam() ? theme.darkTheme() : theme.lightTheme());
    const Translations t;
    HomeView view;
    view.retranslate(t);
    view.resize(1280, 900);
    view.profileTile()->setProfile(remoteProfile());
    view.profileTile()->setVisible(true);
    view.footer()->setProxy(proxyWithIp("203.0.113.9"));
    view.show();
    // Lets pending layout and style changes happen before the picture is taken.
    QApplication::processEvents();
    const QImage shot = view.grab().toImage();
    for (QWidget* card : {static_cast<QWidget*>(view.profileTile()), static_cast<QWidget*>(view.footer())}) {
        // Inside the rounded edge, right of the texts.
        const QPoint face = card->mapTo(&view, QPoint(card->width() - 8, card->height() / 2));
        // Lightness runs from 0 to 255, so below 80 is clearly dark; the texts have to be above
        // 150.
        EXPECT_LT(shot.pixelColor(face).lightness(), 80) << card->metaObject()->className();
        // Hidden and empty labels show no colour to judge, and labels with the "error" role may
        // use one of their own.
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty() && label->property("role").toString() != "error") {
                EXPECT_GT(label->palette().color(QPalette::WindowText).lightness(), 150) << label->text().toStdString();
            }
    }
    // The tile paints its texts, its name and its traffic, light. The theme's font draws digits as grey emoji.
    const ProfileTile& tile = *view.profileTile();
    const ProfileCardLayout layout = ProfileCardLayout::of(tile.card(), tile.rect());
    // The name's area, and of the line below it only the left half: a row 400 pixels wide is cut
    // to its first 200.
    for (const QRect& texts : {layout.name, layout.lineRow.adjusted(0, 0, -layout.lineRow.width() / 2, 0)}) {
        const QImage drawn = paintedWithoutFace(tile, texts).convertToFormat(QImage::Format_ARGB32);
        // Starts at black, so an area in which nothing was drawn fails as surely as dark text
        // does.
        int lightest = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixelColor(x, y).alpha() >= 128)
                    lightest = std::max(lightest, drawn.pixelColor(x, y).lightness());
        EXPECT_GT(lightest, 150) << texts.y();
    }
    EXPECT_GT(view.footer()->ipButton()->palette().color(QPalette::ButtonText).lightness(), 150);
}

INSTANTIATE_TEST_SUITE_P(Themes, HomeViewThemeTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; });

TEST_F(HomeViewTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    const auto shoot = [&](const QString& name) {
        // Each state is taken in a wide and a narrow window, and the width goes into the file
        // name, as in "home-connected-400.png".
        for (const QSize size : {QSize(1280, 900), QSize(400, 800)}) {
            view.resize(size);
            // Gives the new size and running animations time before the picture is taken.
            QTest::qWait(450);
            view.grab().save(QDir(folder).filePath(QStringLiteral("home-%1-%2.png").arg(name).arg(size.width())));
        }
    };
    // The shots build on one another: profile, quick settings and footer stay once they are set,
    // so the order of the calls decides what each picture contains.
    view.connectionButton()->setState(connectButtonStateOf(AsyncValue<ConnectionStatus>::data(Disconnected{}), 0, t));
    shoot(QStringLiteral("no-profile"));
    view.profileTile()->setProfile(remoteProfile());
    view.profileTile()->setVisible(true);
    view.setQuickSettingsShown(true);
    shoot(QStringLiteral("disconnected"));
    view.connectionButton()->setState(connectButtonStateOf(AsyncValue<ConnectionStatus>::data(Connecting{}), 0, t));
    shoot(QStringLiteral("connecting"));
    view.connectionButton()->setState(connectButtonStateOf(AsyncValue<ConnectionStatus>::data(Connected{}), 0, t));
    // The button and the indicator do not share their delay, so both are given 0 here and 80 for
    // the last shot.
    view.delayIndicator()->setDelay(0);
    view.footer()->setProxy(proxyWithIp("203.0.113.9"));
    shoot(QStringLiteral("connected-untested"));
    view.connectionButton()->setState(connectButtonStateOf(AsyncValue<ConnectionStatus>::data(Connected{}), 80, t));
    view.delayIndicator()->setDelay(80);
    shoot(QStringLiteral("connected"));
}

} // namespace
} // namespace zelno
