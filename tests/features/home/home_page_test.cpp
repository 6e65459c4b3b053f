/*
 * Exercises the home page as a whole: button, profile tile, delay indicator, update check and
 * keyboard focus, with clicks on real widgets and results read from providers, the dialog host,
 * the log and the calls a core server has counted. Tests prepare profiles or core answers first,
 * then open the page, act, and wait for the outcome, because state reaches the page
 * asynchronously. The page is built on the fixture's container, so it has to be opened after SetUp
 * and is destroyed first in TearDown. Timing tests count the requests received by a local site
 * instead of looking into the page.
 */
#include "app/router/router_notifier.h"
#include "connection_fixture.h"
#include "core/app_info/service_site.h"
#include "core/preferences/preferences.h"
#include "fakes/fake_url_launcher.h"
#include "features/common/data/dialog_request.h"
#include "features/common/model/breakpoint.h"
#include "features/common/notifier/active_breakpoint_notifier.h"
#include "features/home/view/connection_button.h"
#include "features/home/view/home_page.h"
#include "features/home/view/home_view.h"
#include "features/profile/view/profile_tile.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/proxy/view/active_proxy_delay_indicator.h"
#include "test_http_server.h"
#include "ui/modal_overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace zelno::test {
namespace {

const QString kLink = QStringLiteral("vless://a@127.0.0.1:1#First");

// The home page over the real connection and a core server, with a local site that answers the update check.
class HomePageTest : public ConnectionFixture {
protected:
    // The site's answer and the overrides are set before the base SetUp, so they are in place for
    // whatever it builds from extraOverrides.
    void SetUp() override {
        site.answer({{200, {{"Content-Type", "application/json"}}, R"({"latest_version": "0.0.1"})"}});
        extraOverrides = {serviceSiteProvider.overrideWithValue(QUrl(site.url(QStringLiteral("/")))),
                          urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher))};
        ConnectionFixture::SetUp();
    }
    // The page was given a reference to the container, so it goes before the base class tears down
    // its part.
    void TearDown() override {
        page.reset();
        ConnectionFixture::TearDown();
    }

    void openPage() {
        page = std::make_unique<HomePage>(*container);
        page->resize(400, 800);
        page->show();
    }
    // Valid only after openPage, as page is null until then.
    ConnectionButton* button() const { return page->view()->connectionButton(); }

    // The active proxy's tag, once the core has named it.
    std::string activeTag() {
        // The lambda writes to this variable by reference on each poll and succeeds once it is not
        // empty. The wait uses EXPECT because ASSERT cannot be used in a function that returns a
        // value; after a timeout the caller gets an empty tag.
        std::string tag;
        EXPECT_TRUE(waitUntil([&] {
            const auto proxy = container->read(activeProxyNotifierProvider);
            // While the provider is loading or in error there may be no value to take a tag from,
            // so the poll just goes on.
            if (proxy.isData())
                tag = proxy.valueOrNull()->tag();
            return !tag.empty();
        }));
        return tag;
    }
    // The core's next delay test reports `delayMs` for the outbound `tag`.
    void planDelay(const std::string& tag, int delayMs) {
        qstandin::DelayPlan plan;
        (*plan.mutable_delays())[tag] = delayMs;
        qcommon::Empty empty;
        // The context is a temporary that lives until the end of the full expression, which covers
        // the whole blocking call.
        ASSERT_TRUE(core->control()->SetDelayPlan(limitedContext().get(), plan, &empty).ok());
    }

    TestHttpServer site;
    // Shared with the override made in SetUp, so the page's launches end up in this object.
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::unique_ptr<HomePage> page;
};

// One delay as measured by the core, with the look and label that the button must then have.
struct ThresholdCase {
    const char* name;
    // 0: no delay test has answered yet.
    int delayMs;
    VpnState look;
    const char* label;
};

// Lets GoogleTest print the row's name; it has to share the namespace of ThresholdCase to be
// found.
void PrintTo(const ThresholdCase& value, std::ostream* out) {
    *out << value.name;
}

// WithParamInterface is added instead of TestWithParam because HomePageTest already derives from
// testing::Test, and a second Test base would be ambiguous.
class ConnectButtonThresholdTest : public HomePageTest, public testing::WithParamInterface<ThresholdCase> {};

// Covers the full path of a delay: the core reports it, the repository's test fetches it, the
// active proxy carries it, and the button shows it.
TEST_P(ConnectButtonThresholdTest, ConnectedTheButtonFollowsTheMeasuredDelayAndATapDisconnects) {
    addProfile(kLink);
    openPage();
    connectAndWait();
    const std::string tag = activeTag();
    // The row with 0 runs no test at all, so the button is seen as it is right after connecting.
    // The others store the plan first, since it applies to the next test only once the core has
    // it.
    if (GetParam().delayMs > 0) {
        planDelay(tag, GetParam().delayMs);
        ASSERT_TRUE(runTask(container->read(proxyRepositoryProvider)->urlTest(QString())).has_value());
    }

    const ConnectButtonState expected{GetParam().look, QString::fromUtf8(GetParam().label), true,
                                      ConnectButtonTap::disconnect};
    // The new delay reaches the button some time after the test has ended, so the whole state is
    // polled; on failure the last state is printed.
    ASSERT_TRUE(waitUntil([&] { return button()->state() == expected; })) << textOf(button()->state()).toStdString();
    EXPECT_EQ(button()->circle()->accessibleName(), GetParam().label);
    EXPECT_TRUE(button()->circle()->isEnabled());

    QTest::mouseClick(button()->circle(), Qt::LeftButton, {}, button()->circle()->rect().center());
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }, Millis(10000)));
    // No dialog may appear, and the single Stop below shows that the tap reached the core once.
    EXPECT_TRUE(dialogHost->dialogs.empty());
    EXPECT_EQ(callCount("Stop"), 1);
}

// Both edges of the working range, 1 and 64999, with the nearest value outside each. An untested 0
// and a timeout of 65000 look the same.
INSTANTIATE_TEST_SUITE_P(Delays, ConnectButtonThresholdTest,
                         testing::Values(ThresholdCase{"Untested", 0, VpnState::connecting, "Connecting..."},
                                         ThresholdCase{"FirstWorking", 1, VpnState::connected, "Connected"},
                                         ThresholdCase{"LastWorking", 64999, VpnState::connected, "Connected"},
                                         ThresholdCase{"TimedOut", 65000, VpnState::connecting, "Connecting..."}));

// The parameter is a window width in logical pixels.
class MainTileTest : public HomePageTest, public testing::WithParamInterface<int> {};

// The active profile's tile opens the list of profiles: a sheet below 600 logical pixels, else the profiles page.
TEST_P(MainTileTest, OpensTheProfilesAsASheetOnlyBelow600Pixels) {
    const int width = GetParam();
    // The returned subscription is held until the end of the test. Its callback does nothing,
    // because the location is read directly after the click.
    auto router = container->listen(routerNotifierProvider, [](const auto*, const auto&) {});
    runTask(container->notifier(Preferences::introCompleted).update(true));
    // The breakpoint is set from the tested width, while openPage makes the page 400 wide in both
    // cases. The choice between sheet and page therefore follows the provider, not the size of the
    // widget.
    container->notifier(activeBreakpointNotifierProvider).update(Breakpoint(width).activeBreakpoint());
    addProfile(kLink);
    openPage();
    ProfileTile* tile = page->view()->profileTile();
    ASSERT_TRUE(waitUntil([tile] { return tile->isVisible(); }));

    // The point is measured from the tile's right edge and half its height, so it stays inside the
    // tile if the layout changes its size.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() - 40, tile->height() / 2));

    const auto& current = container->read(routerNotifierProvider)->current();
    if (width < 600) {
        ASSERT_EQ(dialogHost->sheets.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<sheet::ProfilesOverview>(dialogHost->sheets[0]));
        EXPECT_EQ(current->location, QStringLiteral("/home"));
    } else {
        EXPECT_TRUE(dialogHost->sheets.empty());
        EXPECT_EQ(current->location, QStringLiteral("/profiles"));
    }
}

// 599 is the last width that gives a sheet, 600 the first that goes to the profiles page.
INSTANTIATE_TEST_SUITE_P(Widths, MainTileTest, testing::Values(599, 600));

// The active subscription's update button is disabled while its update runs, so a tap then starts nothing more; it
// is ready again once the update has ended.
TEST_F(HomePageTest, TheUpdateButtonIsDisabledWhileTheSubscriptionUpdates) {
    TestHttpServer subscription;
    // The update's answer comes late, long after the checks made right after the tap.
    subscription.answer({{200, {}, kLink.toUtf8()}, {200, {}, kLink.toUtf8(), {}, Millis(1000)}});
    // Adding the subscription uses up the first, immediate answer, which leaves the delayed one
    // for the update.
    ASSERT_TRUE(runTask(repository->upsertRemote(subscription.url(QStringLiteral("/sub"))), Millis(30000)));
    openPage();
    ProfileTile* tile = page->view()->profileTile();
    // The tile must show the remote profile before its action button is taken as the update
    // button.
    ASSERT_TRUE(waitUntil([tile] { return tile->isVisible() && tile->profile() && tile->profile()->remote(); }));
    QToolButton* update = tile->actionButton();
    ASSERT_TRUE(update->isEnabled());
    QSignalSpy asked(tile, &ProfileTile::updateRequested);

    QTest::mouseClick(update, Qt::LeftButton);
    // Checked straight after the click, without waiting: the button must be disabled before a
    // second click can arrive.
    EXPECT_FALSE(update->isEnabled());
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);

    ASSERT_TRUE(waitUntil([update] { return update->isEnabled(); }, Millis(30000)));
    // One request added the subscription and one updated it; a second update would make three.
    EXPECT_EQ(subscription.requests().size(), 2);
}

TEST_F(HomePageTest, TheUpdateCheckRunsThreeSecondsAfterThePageWasBuilt) {
    // Started before the page is built, so the measured time can only be longer than the page's
    // own wait, never shorter.
    QElapsedTimer since;
    since.start();
    openPage();
    ASSERT_TRUE(waitUntil([this] { return site.requests().size() == 1; }, Millis(30000)));
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(since.elapsed(), 2850);
    EXPECT_EQ(site.requests().front().target, QByteArray("/updates/version.json"));
}

TEST_F(HomePageTest, LeavingThePageWithinThreeSecondsSkipsTheUpdateCheck) {
    openPage();
    QTest::qWait(1000);
    page->hide();
    // Together with the first second this makes about 4 s since the page was built, past the
    // moment at which the check would have run.
    QTest::qWait(3000);
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(HomePageTest, TheConnectButtonTakesTheKeyboardOnceThePageIsShown) {
    openPage();
    QApplication::setActiveWindow(page.get());
    // The focus is waited for, since the page takes it in a later turn of the event loop.
    EXPECT_TRUE(waitUntil([this] { return button()->circle()->hasFocus(); }));
}

// On a busy machine the click that opens the add-profile sheet is handled before the page's first turn of the event
// loop: the sheet has the keyboard by then, and its Space must not reach the button behind it; once the sheet is
// gone, Space connects.
TEST_F(HomePageTest, ASheetOpenedBeforeThePageTookTheKeyboardKeepsIt) {
    openPage();
    QApplication::setActiveWindow(page.get());
    auto* sheet = new QWidget;
    auto* sheetButton = new QPushButton(QStringLiteral("Clipboard"), sheet);
    QPointer overlay = new ModalOverlay(page.get(), sheet, ModalOverlay::Kind::sheet);
    ASSERT_TRUE(sheetButton->hasFocus());

    // Gives the page the turn in which it would take the keyboard; without it the checks below
    // would pass before anything was tried.
    QCoreApplication::processEvents();

    EXPECT_TRUE(sheetButton->hasFocus());
    EXPECT_FALSE(button()->circle()->hasFocus());
    // Ends the sheet in the regular way, and the focus must be back as soon as the call returns.
    overlay->finish();
    EXPECT_TRUE(button()->circle()->hasFocus()) << "the keyboard comes back to the button once the sheet is gone";
}

TEST_F(HomePageTest, AFailedDelayTestAskedFromTheIndicatorIsLoggedInItsWords) {
    addProfile(kLink);
    openPage();
    connectAndWait();
    // Called for its wait alone: the tag is not needed, but there must be an active proxy before
    // the indicator is clicked.
    activeTag();
    // Scripted after connecting and right before the click, so the failure meets the test asked
    // for by the indicator.
    script("UrlTest", [](qstandin::Outcome& outcome) {
        outcome.set_status_code(grpc::StatusCode::UNAVAILABLE);
        outcome.set_status_message("core busy");
    });

    QTest::mouseClick(page->view()->delayIndicator(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([this] { return !linesOf(QStringLiteral("HomePage")).isEmpty(); }));
    const QStringList lines = linesOf(QStringLiteral("HomePage"));
    // Exactly one line: the failure must not be logged twice. On a mismatch the lines found are
    // printed.
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("E HomePage: Error during URL test: "))) << lines[0].toStdString();
    // The status message from the core has to survive into the log line, not just the general
    // prefix.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("core busy"))) << lines[0].toStdString();
}

} // namespace
} // namespace zelno::test
