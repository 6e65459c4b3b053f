/*
 * Drives the intro page, the about page and the update dialog through a real App window, with
 * region signals, link launching and the site address replaced by controlled ones. The shared
 * fixture opens a provider container, builds the App on it and waits for a first route; tests then
 * send mouse or key events and poll with waitUntil, because most effects arrive through the event
 * loop. Results are read from widgets, the container's stored values, the captured log and the
 * list of launched URLs. Smaller tests check the start button and the flag pictures without an
 * App. The last test saves screenshots and runs only when an environment variable names a folder.
 */
#include "app/feature_composition.h"
#include "app/router/router_notifier.h"
#include "app/shell/app.h"
#include "app/shell/root_host.h"
#include "core/app_info/app_build_info.h"
#include "core/app_info/app_info.h"
#include "core/app_info/service_site.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "fakes/fake_url_launcher.h"
#include "fakes/shell_fixture.h"
#include "features/about/view/about_page.h"
#include "features/common/view/country_flag.h"
#include "features/common/view/organisation_flag.h"
#include "features/intro/data/region_signals.h"
#include "features/intro/view/intro_page.h"
#include "features/intro/view/start_button.h"
#include "features/settings/data/config_options.h"
#include "features/updater/notifier/app_update_notifier.h"
#include "features/updater/view/page_update_prompt.h"
#include "features/updater/view/update_dialog.h"
#include "picture_colour.h"
#include "test_http_server.h"
#include "test_support.h"
#include "ui/list_tile.h"
#include "ui/theme/theme_preferences.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;

// Gives the same readings on every machine, so the automatic region choice does not depend on the
// host's time zone or locale. With these values the region tile reads "Other" once the choice has
// finished.
class FixedSignals final : public RegionSignalSource {
public:
    std::expected<RegionSignals, QString> read() const override {
        return RegionSignals{0, QStringLiteral("UTC"), QStringLiteral("en_US")};
    }
};

// The app's intro and about pages and its dialogs; every other route shows its title.
Composition introAndAbout() {
    // Both lookups are dereferenced unchecked, so featureComposition() has to contain the intro
    // and about routes. The dialogs are kept whole because the pickers and the update dialog open
    // over these pages.
    Composition all = featureComposition();
    return Composition{.pages = {*all.pages.find(RouteId::intro), *all.pages.find(RouteId::about)},
                       .dialogs = all.dialogs};
}

// The condition never holds, so this waits out the full time. It suits checks that something did
// not happen, where there is no event to wait for.
void settle(std::chrono::milliseconds time = 100ms) {
    waitUntil([] { return false; }, time);
}

// Owns the App and the objects its providers are overridden with. A test calls start() before
// using router(), intro() or find(), since all three depend on what it sets up.
class IntroAboutViewTest : public test::ShellFixture {
protected:
    void TearDown() override {
        // The App was built on a reference to the container, so it goes before the base fixture is
        // torn down. The layout direction belongs to the whole application, and a test that chose
        // Persian would otherwise pass right-to-left on to the next one.
        app.reset();
        QApplication::setLayoutDirection(Qt::LeftToRight);
        test::ShellFixture::TearDown();
    }
    // May be called again after app.reset() to imitate a restart. A failed assertion in here
    // returns from start() only, not from the calling test.
    void start(const QUrl& site = QUrl(QStringLiteral("https://zelnovpn.example"))) {
        // No core here: a return to the foreground must not try to set one up.
        open({appResumeActionProvider.overrideWithValue(std::function<void()>([] {})),
              regionSignalSourceProvider.overrideWithValue(std::shared_ptr<RegionSignalSource>(signals_)),
              urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher)),
              serviceSiteProvider.overrideWithValue(site)});
        app = std::make_unique<App>(*container, introAndAbout());
        app->resize(1000, 760);
        app->show();
        // The first route is not assumed to be there when show() returns; location() gives an
        // empty string until it is.
        ASSERT_TRUE(waitUntil([&] { return router().current().has_value(); }));
    }
    Router& router() { return *container->read(routerNotifierProvider); }
    QString location() { return router().current() ? router().current()->location : QString(); }
    IntroPage* intro() { return app->findChild<IntroPage*>(); }
    // The log is the signal that the automatic choice is over. Tests wait for it before they
    // change region or language, so that the choice is not still running beside their own input.
    // Clearing the log makes this false again.
    bool autoChoiceFinished() const {
        return logs->lines().contains(QStringLiteral("D IntroPage: Auto Region selection finished!"));
    }
    // Looks up by accessible name, which for many widgets is their displayed text and so depends
    // on the language. Hidden widgets are skipped, and the result is null when nothing matches,
    // which lets waitUntil poll it until a dialog has appeared.
    template <typename W> W* find(const QString& name) {
        for (W* widget : app->findChildren<W*>())
            if (widget->accessibleName() == name && widget->isVisible())
                return widget;
        return nullptr;
    }

    // Shared ownership lets the test and the overridden providers use the same objects. The
    // launcher outlives a restart of the App, so its list of launched URLs keeps growing within
    // one test.
    std::shared_ptr<FixedSignals> signals_ = std::make_shared<FixedSignals>();
    std::shared_ptr<test::FakeUrlLauncher> launcher = std::make_shared<test::FakeUrlLauncher>();
    std::unique_ptr<App> app;
};

TEST_F(IntroAboutViewTest, AFreshStartShowsTheIntroAndStartLeavesItForGood) {
    start();
    ASSERT_TRUE(waitUntil([&] { return intro() && intro()->isVisible(); }));
    EXPECT_EQ(location(), QStringLiteral("/intro"));
    ASSERT_TRUE(waitUntil([&] { return autoChoiceFinished(); }));

    auto* startButton = intro()->findChild<StartButton*>();
    ASSERT_NE(startButton, nullptr);
    EXPECT_EQ(startButton->accessibleName(), QStringLiteral("Start"));
    QTest::mouseClick(startButton, Qt::LeftButton);
    // Checked without a wait: the button has to turn busy within the click itself, before the move
    // to /home.
    EXPECT_TRUE(startButton->isBusy());
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/home"); }));
    EXPECT_TRUE(container->read(Preferences::introCompleted));

    // A later start of the app, over the same store, goes straight home.
    app.reset();
    start();
    // The route is already set when start() returns, so the pause gives a wrong move to the intro
    // time to show itself.
    settle();
    EXPECT_EQ(location(), QStringLiteral("/home"));
    EXPECT_EQ(intro(), nullptr);
}

// Renders the icon at the size the button uses and takes its solidest colour, so half-transparent
// edge pixels do not decide the result.
QColor startIconColour(const StartButton& button) {
    return test::solidestColourOf(button.icon().pixmap(button.iconSize()).toImage());
}

// The arc turns only while three things hold: busy, window shown and window not minimised. Each
// step below changes one of them and checks at once, so the button has to follow window state
// changes without being told by its owner.
TEST(StartButtonTest, ItsArcTurnsOnlyWhileBusyAndOnScreenAndBothPicturesFollowANewPalette) {
    QWidget window;
    StartButton button(&window);
    window.show();
    EXPECT_FALSE(button.isTurning()) << "idle";
    button.setBusy(true);
    EXPECT_TRUE(button.isTurning()) << "busy";
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(button.isTurning()) << "busy in a minimised window";
    window.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(button.isTurning()) << "busy in a restored window";
    window.hide();
    EXPECT_FALSE(button.isTurning()) << "busy in a hidden window";
    window.show();

    // Two states by two colours make four checks. The palette is set on the window, not on the
    // button, so the colour has to arrive by inheritance and both pictures have to be redrawn for
    // it. Busy comes first, so the loop ends with the button idle for the last check.
    for (const bool busy : {true, false}) {
        button.setBusy(busy);
        for (const QColor& colour : {QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x39, 0x14)}) {
            QPalette palette = window.palette();
            palette.setColor(QPalette::HighlightedText, colour);
            window.setPalette(palette);
            EXPECT_EQ(startIconColour(button), colour) << (busy ? "the arc" : "the rocket");
        }
    }
    EXPECT_FALSE(button.isTurning()) << "no longer busy";
}

TEST_F(IntroAboutViewTest, ChoosingPersianTurnsTheIntroRightToLeftAtOnce) {
    start();
    ASSERT_TRUE(waitUntil([&] { return intro() && autoChoiceFinished(); }));
    auto* languageTile = intro()->findChild<ListTile*>(QStringLiteral("localePrefTile"));
    ASSERT_NE(languageTile, nullptr);
    EXPECT_EQ(languageTile->subtitle(), QStringLiteral("English"));
    EXPECT_EQ(intro()->layoutDirection(), Qt::LeftToRight);

    QTest::keyClick(languageTile, Qt::Key_Return);
    QRadioButton* persian = nullptr;
    // The assignment inside the condition keeps the found button for use after the wait. The row
    // is named in its own language, so it can be found while the app is still in English.
    ASSERT_TRUE(waitUntil([&] { return (persian = find<QRadioButton>(QStringLiteral("فارسی"))) != nullptr; }));
    QTest::mouseClick(persian, Qt::LeftButton);
    // The same intro page is inspected before and after, so the change has to reach live widgets
    // without a restart.
    ASSERT_TRUE(waitUntil([&] { return intro()->layoutDirection() == Qt::RightToLeft; }));
    EXPECT_EQ(container->read(localePreferencesProvider), AppLocale::fa);
    EXPECT_EQ(languageTile->subtitle(), QStringLiteral("فارسی"));
    auto* startButton = intro()->findChild<StartButton*>();
    EXPECT_NE(startButton->text(), QStringLiteral("Start"));
    // The floating button moves to the left edge, the end side in right-to-left.
    EXPECT_LT(startButton->geometry().center().x(), intro()->width() / 2);
}

TEST_F(IntroAboutViewTest, APickedRegionIsStoredAndResetsTheDirectResolver) {
    start();
    ASSERT_TRUE(waitUntil([&] { return intro() && autoChoiceFinished(); }));
    // Sets a resolver of the user's own first. Without it, the final check could pass on a value
    // that was already there instead of showing that picking a region replaced it.
    runTask(container->notifier(ConfigOptions::directDnsAddress).update(QStringLiteral("udp://9.9.9.9")));
    auto* regionTile = intro()->findChild<ListTile*>(QStringLiteral("regionTile"));
    ASSERT_NE(regionTile, nullptr);
    EXPECT_EQ(regionTile->subtitle(), QStringLiteral("Other"));
    QTest::mouseClick(regionTile, Qt::LeftButton);
    QRadioButton* china = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (china = find<QRadioButton>(QStringLiteral("China (cn)"))) != nullptr; }));
    // Every region but "Other" names a country, and each of those rows shows its flag.
    int flags = 0;
    // Counts the labels under the rows' common parent that carry a picture. The expected 7 is tied
    // to the list of regions: adding a country there changes it, while "Other" adds nothing.
    for (const QLabel* label : china->parentWidget()->findChildren<QLabel*>())
        flags += label->pixmap().isNull() ? 0 : 1;
    EXPECT_EQ(flags, 7);
    QTest::mouseClick(china, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return regionTile->subtitle() == QStringLiteral("China (cn)"); }));
    EXPECT_EQ(container->read(ConfigOptions::region), Region::cn);
    // Waited for separately, because the region tile may show the new region before the resolver
    // has been written.
    ASSERT_TRUE(waitUntil([&] {
        return container->read(ConfigOptions::directDnsAddress) == ConfigOptions::directDnsAddressFor(Region::cn);
    }));
}

TEST_F(IntroAboutViewTest, TheTermsLinkOpensTheSiteByKeyboard) {
    start();
    ASSERT_TRUE(waitUntil([&] { return intro() && autoChoiceFinished(); }));
    auto* anchor = find<QWidget>(QStringLiteral("terms-and-conditions"));
    ASSERT_NE(anchor, nullptr);
    auto* terms = intro()->findChild<QLabel*>(QStringLiteral("introTerms"));
    // The link's colour is part of the label's rich text, so focus is visible as a change from
    // #2196F3 to #00C853 in that text.
    EXPECT_TRUE(terms->text().contains(QStringLiteral("#2196F3")));
    anchor->setFocus();
    EXPECT_TRUE(terms->text().contains(QStringLiteral("#00C853")));
    // An ordinary key must leave the link alone; only after that is Enter tried, so the single URL
    // in the list can come from Enter alone.
    QTest::keyClick(anchor, Qt::Key_A);
    EXPECT_TRUE(launcher->launched.isEmpty());
    QTest::keyClick(anchor, Qt::Key_Enter);
    // Comparing the whole list also proves that one key click, a press and a release, opens the
    // site once and not twice.
    EXPECT_EQ(launcher->launched, QList<QUrl>{QUrl(QStringLiteral("https://zelnovpn.example"))});
}

TEST_F(IntroAboutViewTest, TabbingOntoTheTermsLinkDoesNotOpenIt) {
    start();
    ASSERT_TRUE(waitUntil([&] { return intro() && autoChoiceFinished(); }));
    auto* anchor = find<QWidget>(QStringLiteral("terms-and-conditions"));
    auto* regionTile = intro()->findChild<QWidget*>(QStringLiteral("regionTile"));
    regionTile->setFocus();
    // The press moves the focus; its release then reaches the link.
    QTest::keyPress(regionTile, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), anchor);
    // A link that acted on any key release would open here, though the user only moved onto it.
    QTest::keyRelease(anchor, Qt::Key_Tab);
    EXPECT_TRUE(launcher->launched.isEmpty());
    // Shows that the link does work from the same focus, so the empty list above is not due to a
    // dead link. Select counts as an activating key as well as Enter.
    QTest::keyClick(anchor, Qt::Key_Select);
    EXPECT_EQ(launcher->launched.size(), 1);
}

TEST(CountryFlagTest, RoundFlagsForTwoLetterCodesOnly) {
    const QPixmap flag = CountryFlag::pixmap(QStringLiteral("IR"), 40);
    ASSERT_FALSE(flag.isNull());
    const QImage image = flag.toImage();
    // Roundness is checked by two pixels. In a 40-pixel picture the point (1, 1) lies about 26
    // pixels from the centre, beyond the radius of 20, so it is transparent; the centre is opaque.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 255);
    // The picture itself is drawn: green above, red below.
    const QColor top = image.pixelColor(20, 6);
    // The samples at y = 6 and y = 34 lie 14 pixels above and below the centre, well inside the
    // circle. Comparing channels instead of exact colours leaves the shades free.
    const QColor bottom = image.pixelColor(20, 34);
    EXPECT_GT(top.green(), top.red()) << top.name().toStdString();
    EXPECT_GT(bottom.red(), bottom.green()) << bottom.name().toStdString();
    // Too short, too long or holding a digit gives a null pixmap, and so does "zz", which has the
    // right length but no flag.
    for (const char* code : {"", "I", "IRN", "1r", "zz"})
        EXPECT_TRUE(CountryFlag::pixmap(QString::fromUtf8(code), 40).isNull()) << code;
    // The code is read from the brackets that end the title, so "Iran (a) (ir)" yields ir and the
    // earlier brackets are ignored.
    for (const char* title : {"China (cn)", "(ir)", "Iran (a) (ir)"})
        EXPECT_FALSE(CountryFlag::byTitle(QString::fromUtf8(title)).isNull()) << title;
    // Near misses that must give no flag: a trailing space after the bracket, a missing or stray
    // bracket, an empty code and a three-letter code.
    for (const char* title :
         {"Other", "China (cn) ", "China (cn", "China ()", "China (a)ir)", "China (a(cn)", "China (cnn)", ")"})
        EXPECT_TRUE(CountryFlag::byTitle(QString::fromUtf8(title)).isNull()) << title;
}

TEST(OrganisationFlagTest, ABrandsMarkIsDrawnInWhiteOnItsColour) {
    const QImage badge = OrganisationFlag::pixmap(QStringLiteral("Cloudflare"), 16, 2.0).toImage();
    // A size of 16 at a pixel ratio of 2.0 gives 16 × 2 = 32 device pixels a side, and the
    // coordinates below are in those pixels.
    ASSERT_EQ(badge.size(), QSize(32, 32));
    EXPECT_EQ(badge.pixelColor(16, 2).name(), QStringLiteral("#f38020"));
    // Looks at the middle 20 by 20 pixels, 400 in all, and counts pure white only. More than 20 is
    // enough to show that a mark was drawn, without fixing its shape; blended edge pixels do not
    // count.
    int white = 0;
    for (int y = 6; y < 26; ++y) {
        for (int x = 6; x < 26; ++x)
            white += badge.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
    }
    EXPECT_GT(white, 20);
}

class AboutPageTest : public IntroAboutViewTest {
protected:
    // Reaches the about page by the route a user takes: completing the intro moves the app to
    // /home by itself, and only then is "about" requested, so that the redirect does not compete
    // with it. The version label is filled later than the page is shown, hence the last wait.
    void openAbout() {
        start();
        runTask(container->notifier(Preferences::introCompleted).update(true));
        ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/home"); }));
        router().goNamed(QStringLiteral("about"));
        ASSERT_TRUE(waitUntil([&] { return (page = app->findChild<AboutPage*>()) && page->isVisible(); }))
            << location().toStdString() << " page " << (page != nullptr);
        ASSERT_TRUE(
            waitUntil([&] { return !page->findChild<QLabel*>(QStringLiteral("aboutVersion"))->text().isEmpty(); }));
    }
    // Set by openAbout() and owned by the App's widget tree, so it must not be used after the App
    // is reset.
    AboutPage* page = nullptr;
};

TEST_F(AboutPageTest, ShowsNameAndVersionAndCopiesTheSummary) {
    // An assertion that fails inside openAbout() leaves only that function. This wrapper ends the
    // test too, which keeps a null page from being dereferenced below.
    ASSERT_NO_FATAL_FAILURE(openAbout());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("aboutAppName"))->text(), QStringLiteral("Zel VPN"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(),
              QStringLiteral("Version ") + QString::fromUtf8(app_build::version) + QStringLiteral(" dev"));
    // The clipboard is shared beyond this test, so text left from before could otherwise satisfy
    // the final comparison.
    QApplication::clipboard()->clear();
    QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("aboutMenuButton")), Qt::LeftButton);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = app->findChild<QMenu*>(QStringLiteral("aboutMenu"))) != nullptr; }));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Add to clipboard"));
    menu->actions().front()->trigger();
    const auto info = container->read(appInfoProvider);
    EXPECT_EQ(QApplication::clipboard()->text(), info.valueOrNull()->format());
}

TEST_F(AboutPageTest, CheckForUpdateOnlyRecordsThatCheckingIsDisabled) {
    ASSERT_NO_FATAL_FAILURE(openAbout());
    auto* check = page->findChild<ListTile*>(QStringLiteral("checkForUpdateTile"));
    ASSERT_TRUE(check->isVisible());
    EXPECT_EQ(check->title(), QStringLiteral("Check for update"));
    // Empties the log so that the comparison below covers just what the click writes; an extra
    // line from any other step would fail it.
    logs->clear();
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(container->read(appUpdateNotifierProvider), AppUpdateState::disabled);
    EXPECT_EQ(logs->lines(), QStringList{QStringLiteral("D AppUpdateNotifier: update check disabled")});
    EXPECT_EQ(app->findChild<UpdateDialog*>(), nullptr);
}

TEST_F(AboutPageTest, OpensTheWorkingDirectoryAsAFileAddress) {
    ASSERT_NO_FATAL_FAILURE(openAbout());
    auto* open = page->findChild<ListTile*>(QStringLiteral("openWorkingDirTile"));
    EXPECT_EQ(open->title(), QStringLiteral("Open working directory"));
    QTest::keyClick(open, Qt::Key_Return);
    ASSERT_EQ(launcher->launched.size(), 1);
    EXPECT_TRUE(launcher->launched.front().isLocalFile());
    // The exact folder is left open; it only has to lie under the fixture's own home directory.
    EXPECT_TRUE(launcher->launched.front().toLocalFile().startsWith(home.path()));
}

// One download link and whether pressing the download button may hand it to the launcher.
struct DownloadCase {
    const char* link;
    bool opened;
};

class UpdateDialogTest : public IntroAboutViewTest, public testing::WithParamInterface<DownloadCase> {};

TEST_P(UpdateDialogTest, DownloadClosesTheDialogAndOpensOnlyAnHttpsLink) {
    start();
    const UpdateManifest update{QStringLiteral("1.3.0"), QString::fromUtf8(GetParam().link), QStringLiteral("Fixes")};
    PageUpdatePrompt prompt(*container, app.get());
    ASSERT_TRUE(prompt.isShown());
    bool closed = false;
    // The lambda captures nothing and takes its data as parameters, because the lambda object is
    // gone after this statement while the coroutine is still suspended. The manifest is moved into
    // the coroutine's frame; prompt and closed are references to locals, so the test has to wait
    // for closed before it returns.
    [](PageUpdatePrompt& on, UpdateManifest offer, bool& done) -> QCoro::Task<> {
        auto shown = on.showUpdate(std::move(offer));
        co_await std::move(shown);
        done = true;
    }(prompt, update, closed);
    UpdateDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = app->findChild<UpdateDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("updateVersion"))->text(), QStringLiteral("v 1.3.0"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("releaseNotes"))->text(), QStringLiteral("Fixes"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("Скачать обновление")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    // Checked without a wait: by the time showUpdate() completes, the dialog must already be gone
    // from the App.
    EXPECT_EQ(app->findChild<UpdateDialog*>(), nullptr);
    EXPECT_EQ(launcher->launched.size(), GetParam().opened ? 1 : 0);
}

// The first two links differ only in their scheme, so the scheme alone decides. A refused link
// still closes the dialog, as the test waits for that in all three cases.
INSTANTIATE_TEST_SUITE_P(Links, UpdateDialogTest,
                         testing::Values(DownloadCase{"https://zelnovpn.example/d/1.3.0", true},
                                         DownloadCase{"http://zelnovpn.example/d/1.3.0", false},
                                         DownloadCase{"file:///bin/sh", false}));

TEST_F(IntroAboutViewTest, ACheckFromAShownPageOffersTheNewerVersionOfTheSiteManifest) {
    test::TestHttpServer site;
    // The single reply has no release notes, and its version is high enough to count as newer than
    // the running build. The test server also records the requests, which are checked further
    // down.
    site.answer({{200,
                  {{"Content-Type", "application/json"}},
                  R"({"latest_version": "99.0.0", "download_url": "https://zelnovpn.example/d/99"})"}});
    start(QUrl(site.url(QStringLiteral("/"))));
    PageUpdatePrompt::checkForUpdates(*container, app.get());
    UpdateDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = app->findChild<UpdateDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("updateVersion"))->text(), QStringLiteral("v 99.0.0"));
    // One check must make one request, with the manifest path resolved against the site address
    // given to start().
    ASSERT_EQ(site.requests().size(), 1);
    EXPECT_EQ(site.requests().front().target, QByteArray("/updates/version.json"));
    // Answered, so the check ends before the window goes: an offer still open then would keep it waiting.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("Позже")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return app->findChild<UpdateDialog*>() == nullptr; }));
    EXPECT_TRUE(launcher->launched.empty());
}

TEST_F(IntroAboutViewTest, LaterClosesTheUpdateDialogWithoutNotesWhenThereAreNone) {
    start();
    PageUpdatePrompt prompt(*container, app.get());
    bool closed = false;
    [](PageUpdatePrompt& on, bool& done) -> QCoro::Task<> {
        auto shown = on.showUpdate({QStringLiteral("1.3.0"), QStringLiteral("https://h/d"), QString()});
        co_await std::move(shown);
        done = true;
    }(prompt, closed);
    UpdateDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = app->findChild<UpdateDialog*>()) != nullptr; }));
    // With empty notes the label is left out altogether, not just shown blank.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("releaseNotes")), nullptr);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("Позже")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_TRUE(launcher->launched.isEmpty());
}

TEST_F(IntroAboutViewTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    start();
    ASSERT_TRUE(waitUntil([&] { return intro() && autoChoiceFinished(); }));
    // `show` brings the page back after a resize, which may swap the route table.
    const auto shoot = [&](const QString& name, const std::function<void()>& show) {
        // Two themes by two sizes give four pictures for one name, such as intro-dark-1280.png and
        // intro-light-400.png. The first pause lets the resize take effect before the page is
        // brought back, the second lets the page finish drawing. The folder has to exist already,
        // since saving does not create it.
        for (const auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
            runTask(container->notifier(themePreferencesProvider).changeThemeMode(mode));
            for (const QSize size : {QSize(1280, 900), QSize(400, 800)}) {
                app->resize(size);
                settle(300ms);
                show();
                settle(300ms);
                app->grab().save(QDir(folder).filePath(QStringLiteral("%1-%2-%3.png")
                                                           .arg(name, mode == AppThemeMode::dark ? "dark" : "light")
                                                           .arg(size.width())));
            }
        }
    };
    const auto stay = [] {};
    shoot(QStringLiteral("intro"), stay);
    runTask(container->notifier(localePreferencesProvider).changeLocale(AppLocale::fa));
    runTask(container->notifier(ConfigOptions::region).update(Region::ir));
    shoot(QStringLiteral("intro-fa"), stay);
    QTest::mouseClick(intro()->findChild<ListTile*>(QStringLiteral("regionTile")), Qt::LeftButton);
    shoot(QStringLiteral("intro-fa-region-picker"), stay);
    // Closes the region picker before the language changes. The key goes to the focused widget, as
    // the open picker holds the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    runTask(container->notifier(localePreferencesProvider).changeLocale(AppLocale::en));
    // The about page is opened only after the intro counts as completed and the app has moved to
    // /home.
    runTask(container->notifier(Preferences::introCompleted).update(true));
    ASSERT_TRUE(waitUntil([&] { return location() == QStringLiteral("/home"); }));
    // Run again after every resize, so it navigates afresh and waits for a visible page instead of
    // keeping a pointer to an earlier one.
    const auto showAbout = [&] {
        router().goNamed(QStringLiteral("about"));
        waitUntil([&] { return app->findChild<AboutPage*>() && app->findChild<AboutPage*>()->isVisible(); });
    };
    shoot(QStringLiteral("about"), showAbout);
    PageUpdatePrompt prompt(*container, app.get());
    // The returned task is not awaited, because it would finish only when the dialog is answered,
    // and the dialog has to stay open for the pictures.
    prompt.showUpdate({QStringLiteral("2.6.0"), QStringLiteral("https://h/d"),
                       QStringLiteral("Faster start-up and a new region list.")});
    shoot(QStringLiteral("update"), stay);
}

} // namespace
} // namespace zelno
