/*
 * Drives the profile list and the places that show it (a bottom sheet and a full page) against the
 * stored profiles, mostly by sending real mouse and wheel events and reading back the model, the
 * repository, the router or grabbed pixels. The fixtures build their widgets over the container of
 * the base fixture, so SetUp starts with the base and TearDown ends with it. Model rows arrive
 * asynchronously, so tests poll with waitUntil before they read them. A check made straight after
 * a click, without such a wait, states that the effect is immediate. Confirmations are answered
 * from dialogHost->answers, which a test fills before it starts the action.
 */
#include "app/router/router_notifier.h"
#include "connection_fixture.h"
#include "core/db/db_provider.h"
#include "core/db/db_session.h"
#include "core/model/error_presenter.h"
#include "core/notification/custom_toast.h"
#include "core/notification/toast_overlay.h"
#include "core/preferences/preferences.h"
#include "features/common/data/dialog_request.h"
#include "features/common/notifier/active_breakpoint_notifier.h"
#include "features/profile/model/profiles_list_model.h"
#include "features/profile/notifier/profile_tile_actions.h"
#include "features/profile/notifier/profiles_notifier.h"
#include "features/profile/notifier/profiles_sort_notifier.h"
#include "features/profile/view/profile_actions_menu.h"
#include "features/profile/view/profile_dialogs.h"
#include "features/profile/view/profile_tile_delegate.h"
#include "features/profile/view/profiles_list.h"
#include "features/profile/view/profiles_modal.h"
#include "features/profile/view/profiles_page.h"
#include "platform/clipboard_port.h"
#include "ui/modal_overlay.h"
#include "ui/theme/app_theme.h"
#include "ui/turning_icon_button.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace zelno::test {
namespace {

// Keeps what the app puts on the clipboard.
class RecordingClipboard final : public ClipboardPort {
public:
    QCoro::Task<std::optional<QString>> text() override { co_return copied; }
    // Completes without suspending, so the text is already in `copied` when the awaiting caller
    // resumes.
    QCoro::Task<> setText(QString text) override {
        copied = std::move(text);
        co_return;
    }
    // Stays nullopt until the first setText, which lets a test tell "nothing was copied" from "an
    // empty text was copied".
    std::optional<QString> copied;
};

// Flattens a menu into one list that a single comparison can check for content and order. Entries
// of a submenu follow their parent with two leading spaces, so Share holding one entry gives
// "Share", "  JSON to clipboard". One level of nesting is read.
QStringList titlesOf(const std::vector<AdaptiveMenuItem<>>& items) {
    QStringList titles;
    for (const AdaptiveMenuItem<>& item : items) {
        titles << item.title;
        for (const AdaptiveMenuItem<>& sub : item.subItems)
            titles << QStringLiteral("  ") + sub.title;
    }
    return titles;
}

TEST(ProfileMenuTest, ASubscriptionOffersUpdateAndItsLinkALocalProfileOnlyItsConfiguration) {
    const Translations t;
    const ProfileEntity remote = RemoteProfileEntity{
        .id = QStringLiteral("r"), .name = QStringLiteral("Sub"), .url = QStringLiteral("https://example.com/sub")};
    const ProfileEntity local = LocalProfileEntity{.id = QStringLiteral("l"), .name = QStringLiteral("Mine")};
    EXPECT_EQ(titlesOf(profileMenuItems(remote, t, {})),
              (QStringList{"Update", "Share", "  URL to clipboard", "  Show URL QR", "  JSON to clipboard", "Edit",
                           "Delete"}));
    // Share remains for a local profile because its JSON entry needs no link; Update and the two
    // URL entries drop out.
    EXPECT_EQ(titlesOf(profileMenuItems(local, t, {})),
              (QStringList{"Share", "  JSON to clipboard", "Edit", "Delete"}));
}

// The list over the real profile store; the fake dialog host answers the confirmations.
class ProfilesListTest : public ConnectionFixture {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        // The order of the two calls matters: the profile added last is the active one, so the
        // tests start from "Second*", "First".
        first = addProfile(QStringLiteral("vless://a@first.example:1#First"));
        second = addProfile(QStringLiteral("vless://b@second.example:1#Second"));
        list = std::make_unique<ProfilesList>(*container);
        list->resize(400, 600);
        list->show();
        // The model fills after construction. A failed assert here makes GoogleTest skip the test
        // body, so no test indexes rows that are not there.
        ASSERT_TRUE(waitUntil([this] { return list->model()->rowCount() == 2; }));
    }
    void TearDown() override {
        // The list was built over the container, so it goes before the base fixture is torn down.
        list.reset();
        ConnectionFixture::TearDown();
    }

    // The names in row order with "*" after the active one, so one comparison covers both the
    // order and the selection.
    QStringList names() const {
        QStringList shown;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            shown << list->model()->profileAt(row).name() + (list->model()->profileAt(row).active() ? "*" : "");
        return shown;
    }
    // Clicks the tile in `row` at `x` from its left edge.
    void click(int row, int x) {
        // visualRect is in viewport coordinates, which is why the click goes to the viewport and
        // not to the view. The point lies 20 pixels below the top of the row.
        const QRect rect = list->view()->visualRect(list->model()->index(row));
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + x, rect.top() + 20));
    }

    // Placeholders until SetUp stores what addProfile returns; the deletion test hands `first` to
    // confirmDelete.
    ProfileEntity first = LocalProfileEntity{};
    ProfileEntity second = LocalProfileEntity{};
    std::unique_ptr<ProfilesList> list;
};

TEST_F(ProfilesListTest, TheActiveProfileComesFirstAndReadsAsActive) {
    EXPECT_EQ(names(), (QStringList{"Second*", "First"}));
    // The two tiles read differently: the active one states what it is, the other names what a tap
    // on it does.
    EXPECT_EQ(list->model()->index(0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Active profile name: \"Second\"."));
    EXPECT_EQ(list->model()->index(1).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Select \"First\" as active profile"));
}

TEST_F(ProfilesListTest, TappingATileTwiceQuicklySelectsItOnceAndReportsAtOnce) {
    // The signal count is read right after the clicks with no wait, so it shows both that the
    // first click reports immediately and that the second adds nothing. The log line, counted once
    // the new order has arrived, shows that the change itself also ran once.
    QSignalSpy started(list.get(), &ProfilesList::selectionStarted);
    click(1, 200);
    click(1, 200);
    EXPECT_EQ(started.count(), 1);
    ASSERT_TRUE(waitUntil([this] { return names() == QStringList{"First*", "Second"}; }));
    EXPECT_EQ(logs->lines().filter(QStringLiteral("changing active profile to")).size(), 1);
}

// The database refuses the change of active profile: the tile's own error toast says why and that the active profile
// stayed, bottom left in the list's window beside the app's toasts, and the common error toast stays unused.
TEST_F(ProfilesListTest, AFailedSelectionSaysWhyInTheTilesOwnToast) {
    // Parented to the list, which deletes it in TearDown.
    auto* overlay = new ToastOverlay(list.get());
    // A BEFORE UPDATE trigger with RAISE(ABORT) makes SQLite fail the statement with the given
    // text, and that "refused" is what the toast quotes below. A TEMP trigger belongs to the
    // connection that made it, so it is created through dbProvider's own session and leaves
    // nothing in the stored schema.
    runTask(container->read(dbProvider)->run([](DbSession& session) {
        session.customStatement(SqlExpr::raw(QStringLiteral("CREATE TEMP TRIGGER refuse_selection BEFORE UPDATE OF "
                                                            "active ON profile_entries BEGIN SELECT RAISE(ABORT, "
                                                            "'refused'); END")));
    }));

    click(1, 200);

    ASSERT_TRUE(waitUntil([&] { return !overlay->layer()->toasts().empty(); }));
    const Toast toast = overlay->layer()->toasts().front();
    EXPECT_EQ(toast.message, QStringLiteral("The profile was not selected: refused. The active profile is unchanged."));
    EXPECT_EQ(toast.type, NotificationType::error);
    EXPECT_EQ(toast.placement, CustomToast::placement);
    EXPECT_EQ(toast.duration, Millis(5000));
    EXPECT_TRUE(toastTexts().isEmpty()) << toastTexts().join(u'\n').toStdString();
    // The tile order and the mark are compared too, so a list that had moved First up in spite of
    // the refusal would fail here.
    EXPECT_EQ(names(), (QStringList{"Second*", "First"}));
}

// The sort dialog: the chosen key's arrow turns half a turn over 100 ms when the direction flips; another key keeps
// the direction, and its arrow shows it at once.
TEST_F(ProfilesListTest, TheSortArrowTurnsWithTheDirectionAndAnotherKeyKeepsIt) {
    QWidget host;
    // The dialog is handed to `host` as its parent, so it is destroyed with it at the end of the
    // test.
    sortProfilesDialog(
        dialog::SortProfiles{}, Translations(), [](DialogAnswer) {}, *container)
        ->setParent(&host);
    host.show();
    const auto rows = host.findChildren<QToolButton*>();
    const auto row = [&](const char* name) {
        return *std::find_if(rows.begin(), rows.end(), [name](QToolButton* b) { return b->accessibleName() == name; });
    };
    // The arrows are told apart by their position among the children; the visibility checks below
    // confirm that the first one belongs to the key chosen at the start.
    const auto arrows = host.findChildren<TurningIconButton*>();
    ASSERT_EQ(arrows.size(), 2);
    TurningIconButton* recentArrow = arrows[0];
    TurningIconButton* nameArrow = arrows[1];
    EXPECT_TRUE(recentArrow->isVisible());
    EXPECT_FALSE(nameArrow->isVisible());
    // An angle of 180 stands for descending and 0 for ascending, so a flip is the half turn from
    // 180 to 0.
    EXPECT_DOUBLE_EQ(recentArrow->angle(), 180);
    EXPECT_EQ(recentArrow->accessibleName(), "descending");

    // A click on the key already chosen flips the direction. The stored order and the accessible
    // name change at once, while the arrow is still on its way.
    QTest::mouseClick(row("Recently updated"), Qt::LeftButton);
    EXPECT_EQ(container->read(profilesSortNotifierProvider),
              (ProfilesSortOrder{ProfilesSort::lastUpdate, SortMode::ascending}));
    EXPECT_EQ(recentArrow->accessibleName(), "ascending");
    EXPECT_TRUE(recentArrow->isTurning());
    ASSERT_TRUE(waitUntil([&] { return !recentArrow->isTurning(); }));
    EXPECT_DOUBLE_EQ(recentArrow->angle(), 0);

    // The direction is ascending by now and the other key takes it over, so its arrow appears at 0
    // without turning.
    QTest::mouseClick(row("Alphabetically"), Qt::LeftButton);
    EXPECT_EQ(container->read(profilesSortNotifierProvider),
              (ProfilesSortOrder{ProfilesSort::name, SortMode::ascending}));
    EXPECT_FALSE(recentArrow->isVisible());
    EXPECT_TRUE(nameArrow->isVisible());
    EXPECT_FALSE(nameArrow->isTurning());
    EXPECT_DOUBLE_EQ(nameArrow->angle(), 0);
}

TEST_F(ProfilesListTest, AnInactiveTileStandsApartFromThePageInEitherTheme) {
    // The palette is shared by the whole application, so it is put back at the end. The check in
    // the loop is an EXPECT, which does not return early, so the restoring line is still reached
    // when a theme fails.
    const QPalette appPalette = QApplication::palette();
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        const ThemeSpec spec = AppTheme(mode, QStringLiteral("Emoji")).active(mode == AppThemeMode::dark);
        QApplication::setPalette(AppTheme::palette(spec));
        const QRect tile = list->view()->visualRect(list->model()->index(1));
        // Right of the name of a profile without a subscription line: the bare face of the card.
        const QImage shot = list->view()->viewport()->grab().toImage();
        // Row 1 is the inactive tile. The sample sits 40 pixels in from its right edge at half
        // height.
        const QColor face = shot.pixelColor(tile.right() - 40, tile.center().y());
        // Lightness runs from 0 to 255. The absolute difference is taken because the card may be
        // either lighter or darker than the page.
        EXPECT_GE(std::abs(face.lightness() - spec.pageBackground.lightness()), 8)
            << static_cast<int>(mode) << " " << face.name().toStdString();
    }
    QApplication::setPalette(appPalette);
}

TEST_F(ProfilesListTest, TheMenuButtonOpensTheMenuInsteadOfSelecting) {
    QSignalSpy menus(list->delegate(), &ProfileTileDelegate::menuRequested);
    QSignalSpy started(list.get(), &ProfilesList::selectionStarted);
    // With a left-to-right layout the button takes the first actionWidth pixels of the tile, so
    // half of that hits its middle; the selection tests click at 200 instead.
    click(1, ProfileTileDelegate::actionWidth / 2);
    EXPECT_EQ(menus.count(), 1);
    EXPECT_EQ(started.count(), 0);
}

// A tile's menu opens from its button toward the page: its edge under the button's outer edge in either direction.
TEST_F(ProfilesListTest, TheMenuOpensFromItsButtonTowardThePage) {
    // A guard rather than a last line, because the ASSERT in the loop can leave the test while the
    // layout is still right-to-left.
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction);
        QApplication::setLayoutDirection(direction);
        // Lets the view handle the direction change before the rectangles are read from it.
        QApplication::processEvents();
        const QModelIndex index = list->model()->index(1);
        // The button changes sides with the direction, so its place is computed from the card and
        // the direction rather than fixed.
        const QRect action = ProfileTileDelegate::actionRect(
            list->delegate()->cardRect(list->view()->visualRect(index), index), direction);
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, action.center());
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        // A popup is a window of its own with its geometry in global coordinates, so the button is
        // mapped to those before the edges are compared.
        const QRect button(list->view()->viewport()->mapToGlobal(action.topLeft()), action.size());
        if (direction == Qt::RightToLeft)
            EXPECT_EQ(menu->geometry().right(), button.right());
        else
            EXPECT_EQ(menu->geometry().left(), button.left());
        // Closed so that the next direction finds its own popup as the active one.
        menu->close();
    }
}

TEST_F(ProfilesListTest, DeletingAsksFirstAndKeepsTheProfileWhenTheUserDeclines) {
    dialogHost->answers = {DialogAnswer::dismissed()};
    runTask(profile_tile_actions::confirmDelete(*container, first));
    ASSERT_EQ(dialogHost->dialogs.size(), 1u);
    EXPECT_EQ(describeRequest(dialogHost->dialogs[0]),
              "confirmation: Delete profile | Are you sure you want to permanently delete this profile?");
    // Read once confirmDelete has finished: declining leaves both the rows and the active mark as
    // they were.
    EXPECT_EQ(names(), (QStringList{"Second*", "First"}));

    dialogHost->answers = {DialogAnswer::accepted()};
    runTask(profile_tile_actions::confirmDelete(*container, first));
    // The list follows the store with a delay, so the removal is waited for even though the action
    // has finished.
    ASSERT_TRUE(waitUntil([this] { return names() == QStringList{"Second*"}; }));
}

// The sheet over an 800-high window, as the dialog host shows it.
class ProfilesSheetTest : public ConnectionFixture {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        addProfile(QStringLiteral("vless://a@first.example:1#First"));
        // The heights in the tests follow from these 800 pixels: 0.6 gives 480 at the start and
        // 0.85 gives 680 at most.
        host.resize(400, 800);
        host.show();
        sheet = new ProfilesModal(*container);
        overlay = new ModalOverlay(&host, sheet, ModalOverlay::Kind::sheet);
        ASSERT_TRUE(waitUntil([this] { return sheet->list()->model()->rowCount() == 1; }));
    }
    void TearDown() override {
        // The overlay may already be gone when a test has closed the sheet; the QPointer is then
        // null and the delete does nothing.
        delete overlay;
        ConnectionFixture::TearDown();
    }

    // Drags the sheet by a spot of its own (left of its buttons) `dy` pixels down, in steps, and lets go.
    void drag(int dy) {
        // The path is kept in global coordinates because the sheet changes its height and place
        // under the pointer; each event maps its point back to the sheet as it stands at that
        // moment.
        const QPoint start = sheet->mapToGlobal(QPoint(4, sheet->height() - 12));
        const auto send = [this](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
            // The sheet may be destroyed partway through a drag that closes it; the remaining
            // events are then dropped.
            if (!sheet)
                return;
            // A move carries no button of its own, just the ones held down, while a press or
            // release names the left button.
            QMouseEvent event(type, sheet->mapFromGlobal(global), global,
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(sheet, &event);
        };
        // Press, four moves, release. For a dy of -150 the moves reach -37, -75, -112 and -150, as
        // the integer division rounds toward zero; the last step lands exactly on dy, where the
        // release follows.
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, start + QPoint(0, dy * step / 4), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(0, dy), Qt::NoButton);
    }
    void wheel(int angle) {
        const QPoint at(100, 40);
        // The angle is in eighths of a degree, so 120 is one notch of a common wheel, and a
        // negative value scrolls down. The pixel delta is left empty, so the angle is the one
        // distance given.
        QWheelEvent event(at, sheet->list()->view()->viewport()->mapToGlobal(at), {}, QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(sheet->list()->view()->viewport(), &event);
    }

    QWidget host;
    // Guarded pointers, since closing the sheet can destroy both objects while a test still looks
    // at them.
    QPointer<ProfilesModal> sheet;
    QPointer<ModalOverlay> overlay;
};

TEST_F(ProfilesSheetTest, OpensAtSixTenthsAndIsDraggedUpToEightyFiveHundredthsNeverHigher) {
    EXPECT_EQ(sheet->height(), 480);
    // Going up by 150 takes 480 to 630. The next 150 would give 780 and is cut to 680, and the
    // drag down by 120 then counts from 680, not 780, to reach 560. With the bottom edge fixed, y
    // is 800 - 560 = 240.
    drag(-150);
    EXPECT_EQ(sheet->height(), 630);
    drag(-150);
    EXPECT_EQ(sheet->height(), 680) << "0.85 of 800 at most";
    drag(120);
    EXPECT_EQ(sheet->height(), 560);
    EXPECT_EQ(sheet->y(), 240) << "along the bottom edge";
}

TEST_F(ProfilesSheetTest, LetGoAShortWayBelowItsStartItSpringsBackFartherItCloses) {
    // Released at 440, the sheet is back at 480; released at 380, it closes. The distance that
    // decides lies between 40 and 100 pixels.
    drag(40);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(sheet->height(), 480);
    drag(100);
    // Counts as closed whether the overlay has been destroyed or is just hidden.
    EXPECT_FALSE(overlay && overlay->isVisible());
}

TEST_F(ProfilesSheetTest, TheWheelGrowsTheSheetBeforeItScrollsTheListAndShrinksItAtTheTop) {
    // One notch is worth 60 pixels, so 480 becomes 540. Five more would reach 840 but stop at 680,
    // and one notch back gives 620.
    wheel(-120);
    EXPECT_EQ(sheet->height(), 540);
    for (int notch = 0; notch < 5; ++notch)
        wheel(-120);
    EXPECT_EQ(sheet->height(), 680);
    wheel(120);
    EXPECT_EQ(sheet->height(), 620);
}

TEST_F(ProfilesSheetTest, TappingAnotherProfileClosesTheSheetAtOnceAndMakesItActive) {
    // The new profile becomes the active one and takes row 0, which moves First to row 1, the tile
    // tapped below.
    addProfile(QStringLiteral("vless://b@second.example:1#Second"));
    ASSERT_TRUE(waitUntil([this] { return sheet->list()->model()->rowCount() == 2; }));
    ASSERT_EQ(sheet->list()->model()->profileAt(1).name(), "First");

    const QRect tile = sheet->list()->view()->visualRect(sheet->list()->model()->index(1));
    QTest::mouseClick(sheet->list()->view()->viewport(), Qt::LeftButton, {}, tile.center());

    EXPECT_FALSE(overlay && overlay->isVisible()) << "closed before the selection ends";
    ASSERT_TRUE(waitUntil([this] {
        // Asks the repository rather than the sheet, which may be gone by now. Each poll takes the
        // first value of a new watch, that is, the state at that moment.
        const auto active = runTask(firstOf(repository->watchActive()));
        return active && active->name() == "First";
    }));
}

TEST_F(ProfilesSheetTest, DeletingTheLastProfileClosesTheSheet) {
    // The single profile from SetUp, read back from the store because this fixture keeps no copy
    // of it.
    const auto last = runTask(firstOf(repository->watchActive()));
    ASSERT_TRUE(last.has_value());
    dialogHost->answers = {DialogAnswer::accepted()};
    runTask(profile_tile_actions::confirmDelete(*container, *last));
    ASSERT_TRUE(waitUntil([this] { return !(overlay && overlay->isVisible()); }));
}

// The page on a wide window, reached from the home page.
class ProfilesPageTest : public ConnectionFixture {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        first = addProfile(QStringLiteral("vless://a@first.example:1#First"));
        // The callback does nothing; the subscription itself is what is kept, until TearDown
        // closes it.
        router = container->listen(routerNotifierProvider, [](const auto*, const auto&) {});
        // The finished intro, the desktop breakpoint and a loaded "has a profile" value are in
        // place before the navigation. The assert on the location then stops the test if the
        // router ends up anywhere but on the profiles page.
        runTask(container->notifier(Preferences::introCompleted).update(true));
        container->notifier(activeBreakpointNotifierProvider).update(Breakpoints::desktop);
        ASSERT_TRUE(waitUntil([this] {
            const auto any = container->read(hasAnyProfileProvider);
            return any.isData() && *any.valueOrNull();
        }));
        container->read(routerNotifierProvider)->goNamed(QStringLiteral("profiles"));
        ASSERT_EQ(location(), QStringLiteral("/profiles"));
        page = std::make_unique<ProfilesPage>(*container);
        page->resize(1000, 700);
        page->show();
    }
    void TearDown() override {
        // The page goes first, then the subscription, and the container's fixture last, in the
        // reverse order of their setup.
        page.reset();
        router.close();
        ConnectionFixture::TearDown();
    }
    QString location() const { return container->read(routerNotifierProvider)->current()->location; }

    ProfileEntity first = LocalProfileEntity{};
    ProviderSubscription<std::shared_ptr<Router>> router;
    std::unique_ptr<ProfilesPage> page;
};

// The language turning right-to-left after the page was built mirrors it as a page built in that language: the app
// bar's title and buttons and each card's menu dots.
TEST_F(ProfilesPageTest, ADirectionChangeAfterItWasBuiltMirrorsItAsIfBuiltThatWay) {
    // As the app runs: its theme's stylesheet over every widget, set before the pages are built.
    struct RestoreLook {
        // Runs on every way out, a failed ASSERT included. The pages live inside the loop, so they
        // are gone before the look is reset.
        ~RestoreLook() {
            QApplication::setLayoutDirection(Qt::LeftToRight);
            qApp->setStyleSheet(QString());
            QApplication::setPalette(QPalette());
        }
    } restore;
    AppTheme::apply(*qApp, AppTheme(AppThemeMode::light, QStringLiteral("Emoji")).lightTheme());
    for (const int width : {1000, 400}) {
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // Shows the page at the given width and waits for its one row, so that a grabbed picture
        // includes the card.
        const auto shown = [width](ProfilesPage& shownPage) {
            shownPage.resize(width, 700);
            shownPage.show();
            ProfilesList* list = shownPage.findChild<ProfilesList*>();
            return waitUntil([list] { return list->model()->rowCount() == 1; });
        };
        ProfilesPage earlier(*container);
        ASSERT_TRUE(shown(earlier));
        const QImage leftToRight = earlier.grab().toImage();

        // The language is chosen on another page: this one is hidden meanwhile.
        earlier.hide();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        earlier.show();
        ProfilesPage later(*container);
        ASSERT_TRUE(shown(later));
        const QImage rightToLeft = later.grab().toImage();
        // Guards the comparison below: if mirroring changed nothing visible, the two pages would
        // match without proving anything.
        ASSERT_NE(rightToLeft, leftToRight) << width;
        // Polled, since the page built earlier may need some turns of the event loop to lay itself
        // out again.
        EXPECT_TRUE(waitUntil([&] { return earlier.grab().toImage() == rightToLeft; })) << width;
    }
}

TEST_F(ProfilesPageTest, DeletingTheLastProfileLeavesForHome) {
    dialogHost->answers = {DialogAnswer::accepted()};
    runTask(profile_tile_actions::confirmDelete(*container, first));
    ASSERT_TRUE(waitUntil([this] { return location() == QStringLiteral("/home"); }));
}

TEST_F(ProfilesPageTest, TappingAnotherProfileGoesHomeAtOnceWhereItIsActive) {
    addProfile(QStringLiteral("vless://b@second.example:1#Second"));
    ProfilesList* list = page->findChild<ProfilesList*>();
    ASSERT_TRUE(waitUntil([list] { return list->model()->rowCount() == 2; }));
    ASSERT_EQ(list->model()->profileAt(1).name(), "First");

    QRect tile;
    // The model can have its two rows before the view has laid them out, so this waits for a
    // rectangle with a height. The assignment inside the condition leaves that rectangle in `tile`
    // for the click.
    ASSERT_TRUE(waitUntil([&] { return (tile = list->view()->visualRect(list->model()->index(1))).height() > 0; }));
    // Inside the card: the last row also holds the room below the list.
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, QPoint(tile.center().x(), tile.top() + 20));

    EXPECT_EQ(location(), QStringLiteral("/home")) << "before the selection ends";
    ASSERT_TRUE(waitUntil([this] {
        const auto active = runTask(firstOf(repository->watchActive()));
        return active && active->name() == "First";
    }));
}

// Pictures of the page in both themes, and mirrored for a right-to-left language, for a look by eye: set
// ZELNO_SHOTS_DIR to a folder.
TEST_F(ProfilesPageTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    AppTheme::registerFontFamilies();
    addProfile(QStringLiteral("vless://b@second.example:1#Second"));
    ProfilesList* list = page->findChild<ProfilesList*>();
    ASSERT_TRUE(waitUntil([list] { return list->model()->rowCount() == 2; }));
    // The 400 ms wait keeps the event loop running, so pending layout and painting are done before
    // the grab. A name such as "dark-1280" becomes profiles-dark-1280.png in the folder.
    const auto shoot = [&](const QString& name) {
        QTest::qWait(400);
        page->grab().save(QDir(folder).filePath(QStringLiteral("profiles-%1.png").arg(name)));
    };
    const AppTheme themes(AppThemeMode::system, QStringLiteral("Emoji"));
    // Dark comes first and light last, each at 1280 and then 400, so the loop ends in light at
    // 400. The mirrored picture below relies on that state for its name.
    for (const auto& [theme, spec] : {std::pair{"dark", themes.darkTheme()}, std::pair{"light", themes.lightTheme()}}) {
        AppTheme::apply(*qApp, spec);
        for (const int width : {1280, 400}) {
            page->resize(width, 800);
            shoot(QStringLiteral("%1-%2").arg(QLatin1String(theme)).arg(width));
        }
    }
    // Set on the page alone, so the application's direction needs no restoring afterwards.
    page->setLayoutDirection(Qt::RightToLeft);
    shoot(QStringLiteral("light-400-rtl"));
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
}

// One profile and the link expected from it; nullopt means that nothing may be shared, neither by
// clipboard nor as a QR code.
struct ShareCase {
    const char* name;
    ProfileEntity profile;
    std::optional<QString> copied;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const ShareCase& value, std::ostream* out) {
    *out << value.name;
}

// Sharing a profile's link, over a clipboard that keeps what it gets.
class ShareLinkTest : public ShellFixture, public testing::WithParamInterface<ShareCase> {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The override puts the recording clipboard in place of the platform's when the container
        // is opened. The line after it waits until the translations are loaded, before any action
        // runs.
        open({clipboardPortProvider.overrideWithValue(std::shared_ptr<ClipboardPort>(clipboard))});
        runTask(container->future(translationsProvider));
    }
    // Held by its concrete type so that a test can read `copied`, and created with the fixture so
    // that it exists when SetUp passes it on.
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
};

TEST_P(ShareLinkTest, TheLinkCarriesTheNameAndOnlyAParsableLinkIsShared) {
    // A shareable link is copied and reported by one toast; otherwise the clipboard stays
    // untouched and there is no toast.
    runTask(profile_tile_actions::copyShareLink(*container, GetParam().profile, [] { return true; }));
    EXPECT_EQ(clipboard->copied, GetParam().copied);
    EXPECT_EQ(toastTexts().size(), GetParam().copied ? 1 : 0);
    runTask(profile_tile_actions::showShareQr(*container, GetParam().profile));
    ASSERT_EQ(dialogHost->dialogs.size(), GetParam().copied ? 1u : 0u);
    if (GetParam().copied) {
        // get_if gives null when the request is of another kind, so the assert also checks that
        // the dialog is a QR code. Its data must equal the copied link.
        const auto* qr = std::get_if<dialog::QrCode>(&dialogHost->dialogs[0]);
        ASSERT_NE(qr, nullptr);
        EXPECT_EQ(qr->data, *GetParam().copied);
    }
}

// The subscription's name becomes the fragment of its link, with the space in "My sub" encoded as
// %20. The second address has a space in its host and a port that is no number, and the local
// profile has no address, so neither yields a link.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkTest,
    testing::Values(
        ShareCase{"Subscription",
                  RemoteProfileEntity{.id = "r", .name = "My sub", .url = "https://example.com/sub?token=1"},
                  QStringLiteral("https://example.com/sub?token=1#My%20sub")},
        ShareCase{"Unparsable", RemoteProfileEntity{.id = "u", .name = "Broken", .url = "http://exa mple.com:x"},
                  std::nullopt},
        ShareCase{"Local", LocalProfileEntity{.id = "l", .name = "Mine"}, std::nullopt}));

} // namespace
} // namespace zelno::test
