/*
 * Tests adding a profile from the smallest piece up: the manual form alone, the button sizing and
 * file reading, then the whole sheet in a host window with a real add behind it. The form tests
 * watch its submitted signal. The sheet tests follow the current page, the overlay's lifetime, the
 * add notifier and the active profile in the repository. Many of them depend on real time, so
 * their waits are chosen around a 200 ms start delay and a 1.5 s server answer.
 */
#include "app/feature_composition.h"
#include "connection_fixture.h"
#include "features/common/view/widget_dialog_host.h"
#include "features/profile/model/profile_file.h"
#include "features/profile/notifier/add_profile_notifier.h"
#include "features/profile/view/add_profile_manual.h"
#include "features/profile/view/add_profile_modal.h"
#include "features/profile/view/add_profile_options.h"
#include "features/profile/view/profile_loading.h"
#include "test_http_server.h"
#include "ui/modal_overlay.h"
#include "ui/toggle_switch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace zelno::test {
namespace {

struct SliderCase {
    int hours;
    const char* shown;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// SliderCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SliderCase& value, std::ostream* out) {
    *out << value.hours << " hours";
}

class SliderLabelTest : public testing::TestWithParam<SliderCase> {};

TEST_P(SliderLabelTest, TheIntervalBesideTheSliderFollowsItsValue) {
    const Translations t;
    AddProfileManual form;
    form.retranslate(t);
    form.intervalSlider()->setValue(GetParam().hours);
    EXPECT_EQ(form.intervalText()->text(), QString::fromUtf8(GetParam().shown));
}

// The cases sit on both sides of the day boundary: 25 is 24 + 1 and reads "1 day 1 hour". At whole
// days the hour part is left out but the space after the day part stays, so "2 days " must keep
// its trailing blank.
INSTANTIATE_TEST_SUITE_P(Cases, SliderLabelTest,
                         testing::Values(SliderCase{0, "Auto"}, SliderCase{1, "1 hour"}, SliderCase{23, "23 hours"},
                                         SliderCase{25, "1 day 1 hour"}, SliderCase{48, "2 days "},
                                         SliderCase{96, "4 days "}));

class ManualFormTest : public testing::Test {
protected:
    void SetUp() override {
        form.retranslate(t);
        // A child widget counts as visible only while its window is shown. On a hidden form the
        // wait for the interval section to disappear would succeed at once and prove nothing.
        form.show();
    }
    const Translations t;
    AddProfileManual form;
    // Declared after the form because it connects to it on construction; members are initialised
    // in declaration order.
    QSignalSpy submitted{&form, &AddProfileManual::submitted};
};

TEST_F(ManualFormTest, AnEmptyNameAndAnEmptyUrlAreRefusedOnlyWhenSubmitted) {
    EXPECT_EQ(form.nameError(), "");
    form.addButton()->click();
    EXPECT_EQ(form.nameError(), "Name is required");
    EXPECT_EQ(form.urlError(), "Invalid URL");
    EXPECT_EQ(submitted.count(), 0);
}

// The name check looks at the raw text, so three blanks pass it, and trimming then leaves an empty
// name. The address loses its outer blanks too. The interval stays a plain count of hours, 25, not
// days and hours as in the label.
TEST_F(ManualFormTest, ANameOfBlanksPassesAndIsAddedTrimmedWithTheSlidersWholeHours) {
    form.nameField()->setText("   ");
    form.urlField()->setText("  https://example.com/sub  ");
    form.intervalSlider()->setValue(25);
    form.addButton()->click();
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted[0][0].toString(), "https://example.com/sub");
    const auto added = submitted[0][1].value<UserOverride>();
    EXPECT_EQ(added, (UserOverride{.name = QString(), .isAutoUpdateDisable = false, .updateInterval = 25}));
}

// Return in the empty form is refused just like a click on the add button, and once both fields
// are filled the same key submits from the other field.
TEST_F(ManualFormTest, ReturnInEitherFieldAddsOrShowsWhatIsWrong) {
    QTest::keyClick(form.nameField(), Qt::Key_Return);
    EXPECT_EQ(form.urlError(), "Invalid URL");
    EXPECT_EQ(submitted.count(), 0);
    form.nameField()->setText("Work");
    form.urlField()->setText("https://example.com/sub");
    QTest::keyClick(form.urlField(), Qt::Key_Return);
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted[0][0].toString(), "https://example.com/sub");
}

TEST_F(ManualFormTest, DisablingAutoUpdateHidesTheIntervalAndKeepsItsValue) {
    form.nameField()->setText("Mine");
    form.urlField()->setText("https://example.com/sub");
    form.intervalSlider()->setValue(48);
    form.autoUpdateSwitch()->click();
    // Polls because the section need not vanish within the click itself. The 48 hours set before
    // must still be submitted although their slider is hidden.
    ASSERT_TRUE(waitUntil([this] { return !form.intervalSection()->isVisible(); }));
    form.addButton()->click();
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted[0][1].value<UserOverride>(),
              (UserOverride{.name = "Mine", .isAutoUpdateDisable = true, .updateInterval = 48}));
}

// The slider is not touched here, so its starting position must be zero as well. Zero arrives as
// an absent interval, not as an interval of 0 hours.
TEST_F(ManualFormTest, TheSliderAtZeroGivesNoInterval) {
    form.nameField()->setText("Mine");
    form.urlField()->setText("https://example.com/sub");
    form.addButton()->click();
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted[0][1].value<UserOverride>().updateInterval, std::nullopt);
}

// The four gaps take 64 pixels and the rest is split in three, rounded down: (300 - 64) / 3 gives
// 78, and (364 - 64) / 3 gives exactly 100.
TEST(AddProfileOptionsTest, ThreeEqualButtonsWithFourGapsOf16) {
    EXPECT_EQ(AddProfileOptions::buttonSize(300), 78);
    EXPECT_EQ(AddProfileOptions::buttonSize(364), 100);
}

TEST(ProfileFileTest, AFileIsReadWholeAsStrictUtf8) {
    QTemporaryDir folder;
    // Returns the path only after the local QFile is destroyed, which flushes and closes it, so
    // the reader sees the full contents.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    EXPECT_EQ(readProfileFile(write("links.txt", "vless://a@b:1#Ünï\n")), QString::fromUtf8("vless://a@b:1#Ünï\n"));
    // In UTF-8 the byte E9 opens a three-byte sequence, but a plain "t" follows, so decoding has
    // to fail instead of putting in replacement characters. A missing file is a different outcome:
    // no value and no exception.
    EXPECT_THROW(readProfileFile(write("latin1.txt", "name \xE9t\xE9")), ProfileFileEncodingError);
    EXPECT_EQ(readProfileFile(folder.filePath("gone.json")), std::nullopt);
}

// The sheet over a host window, as the dialog host shows it, with the real add over the core server.
class AddProfileModalTest : public ConnectionFixture {
protected:
    // The returned pointer is good only while the sheet is open. Tests that wait for the sheet to
    // close must not use it afterwards and should look at the overlay instead.
    AddProfileModal* openSheet(std::optional<QString> link) {
        host.resize(400, 800);
        host.show();
        auto* modal = new AddProfileModal(*container, std::move(link));
        overlay = new ModalOverlay(&host, modal, ModalOverlay::Kind::sheet);
        return modal;
    }
    // Takes the first value of the active profile watch and treats an active profile as proof of
    // an add. This works because a test starts with none active.
    bool added() {
        const auto active = runTask(firstOf(repository->watchActive()));
        return active.has_value();
    }

    QWidget host;
    // Turns null when the overlay is destroyed, which is how the tests notice that the sheet has
    // closed.
    QPointer<ModalOverlay> overlay;
};

TEST_F(AddProfileModalTest, AHandedOverLinkIsAddedAfter200MsAndTheSheetClosesOnSuccess) {
    AddProfileModal* modal = openSheet(QStringLiteral("vless://a@first.example:1#First"));
    // 120 ms is still inside the 200 ms delay, so the options page must be showing and nothing
    // stored yet.
    QTest::qWait(120);
    EXPECT_EQ(modal->currentPage(), modal->options());
    EXPECT_FALSE(added());
    ASSERT_TRUE(waitUntil([&] { return !overlay; }, Millis(20000)));
    EXPECT_TRUE(added());
}

// The add's success stays in its notifier for a while after the sheet closed; a sheet opened meanwhile stays open.
TEST_F(AddProfileModalTest, ASheetOpenedAfterASuccessfulAddStaysOpen) {
    openSheet(QStringLiteral("vless://a@first.example:1#First"));
    ASSERT_TRUE(waitUntil([&] { return !overlay; }, Millis(20000)));
    // Makes sure the earlier success is still held; otherwise the second sheet would have nothing
    // to react to and the test would pass without checking anything.
    ASSERT_TRUE(container->read(addProfileNotifierProvider).isData());

    AddProfileModal* modal = openSheet(std::nullopt);
    // Runs the event loop so that a close triggered by the old success would have time to happen.
    QTest::qWait(100);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(modal->currentPage(), modal->options());
}

TEST_F(AddProfileModalTest, ClosingWithin200MsAddsNothing) {
    openSheet(QStringLiteral("vless://a@first.example:1#First"));
    QTest::qWait(50);
    overlay->dismiss();
    // Together with the first 50 ms this goes well past the 200 ms mark, so an add still pending
    // after the dismissal would show up.
    QTest::qWait(400);
    EXPECT_FALSE(container->read(addProfileNotifierProvider).isLoading());
    EXPECT_FALSE(added());
}

// A subscription whose server takes 1.5 s to answer: Cancel while it downloads drops the add without a word.
TEST_F(AddProfileModalTest, CancelDuringASlowDownloadAddsNothingAndSaysNothing) {
    TestHttpServer server;
    server.answer({{.body = "vless://a@slow.example:1#Slow\n", .delay = std::chrono::milliseconds(1500)}});
    AddProfileModal* modal = openSheet(server.url(QStringLiteral("/sub")));
    // Waiting for the request to reach the server puts the cancel in the middle of the download
    // and not before its start.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    ASSERT_EQ(modal->currentPage(), modal->loading());

    modal->loading()->cancelButton()->click();
    EXPECT_EQ(modal->currentPage(), modal->options());
    EXPECT_FALSE(container->read(addProfileNotifierProvider).isLoading());

    // Longer than the 1.5 s answer delay, so the late reply has had its chance to add a profile,
    // change the page or raise a message.
    QTest::qWait(2000);
    EXPECT_FALSE(added());
    EXPECT_TRUE(overlay) << "the sheet stays open for another try";
    EXPECT_EQ(modal->currentPage(), modal->options());
    EXPECT_EQ(toastTexts(), QStringList());
    EXPECT_TRUE(dialogHost->dialogs.empty());
}

// The options page's sheet is as tall as its buttons and bar, not as the taller manual form.
TEST_F(AddProfileModalTest, TheOptionsPageTakesOnlyItsOwnHeight) {
    AddProfileModal* modal = openSheet(std::nullopt);
    // A modal 400 pixels wide has buttons of (400 - 64) / 3 = 112, which makes its height 112 + 52
    // + 32 = 196.
    EXPECT_EQ(modal->height(), AddProfileOptions::buttonSize(modal->width()) + 52 + 32);
    EXPECT_LT(modal->height(), modal->manual()->sizeHint().height());
}

// Shown by the dialog host, under its handle, the sheet is no taller than the page at a narrow and a wide window:
// no empty band between the buttons and the bar.
TEST_F(AddProfileModalTest, TheSheetOfTheDialogHostTakesOnlyThePagesHeightAtEveryWidth) {
    WidgetDialogHost dialogs(&host, *container, {}, featureComposition().sheets);
    host.show();
    for (const QSize size : {QSize(400, 800), QSize(1280, 900)}) {
        host.resize(size);
        auto shown = dialogs.showSheet(sheet::AddProfile{});
        auto* modal = host.findChild<AddProfileModal*>();
        ASSERT_TRUE(modal);
        QTest::qWait(50);
        EXPECT_EQ(modal->height(), AddProfileOptions::buttonSize(modal->width()) + 52 + 32) << size.width();
        QTest::keyClick(host.findChild<QWidget*>(QStringLiteral("sheetOverlay")), Qt::Key_Escape);
        runTask(std::move(shown));
        const QPointer<AddProfileModal> closed = modal;
        ASSERT_TRUE(waitUntil([&] {
            // Carries out pending deleteLater calls. The old sheet has to be gone before the next
            // width, or findChild could return it in place of the new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !closed;
        }));
    }
}

TEST_F(AddProfileModalTest, TheWaitingViewKeepsTheSheetsHeight) {
    TestHttpServer server;
    server.answer({{.body = "vless://a@slow.example:1#Slow\n", .delay = std::chrono::milliseconds(1500)}});
    WidgetDialogHost dialogs(&host, *container, {}, featureComposition().sheets);
    host.resize(400, 800);
    host.show();
    auto shown = dialogs.showSheet(sheet::AddProfile{.url = server.url(QStringLiteral("/sub"))});
    auto* modal = host.findChild<AddProfileModal*>();
    ASSERT_TRUE(modal);
    // The page changes only once the start delay is over, and the slow answer then keeps the
    // loading page up long enough to be measured.
    ASSERT_TRUE(waitUntil([&] { return modal->currentPage() == modal->loading(); }));
    QTest::qWait(50);

    EXPECT_EQ(modal->height(), AddProfileOptions::buttonSize(modal->width()) + 52 + 32);
    modal->loading()->cancelButton()->click();
    QTest::keyClick(host.findChild<QWidget*>(QStringLiteral("sheetOverlay")), Qt::Key_Escape);
    runTask(std::move(shown));
}

// The form opens with the keyboard on its first field, not on its close button, and Tab goes on down the form.
TEST_F(AddProfileModalTest, TheManualPageOpensOnItsNameField) {
    AddProfileModal* modal = openSheet(std::nullopt);
    host.activateWindow();
    // QApplication::focusWidget returns null while none of the application's windows is active, so
    // the focus checks need an active host.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // click() does not move the focus by itself, so the button is given it first, as it would have
    // it when pressed from the keyboard.
    modal->options()->manualButton()->setFocus(Qt::TabFocusReason);
    modal->options()->manualButton()->click();
    ASSERT_EQ(modal->currentPage(), modal->manual());
    EXPECT_EQ(QApplication::focusWidget(), modal->manual()->nameField());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), modal->manual()->urlField());
    // The first step back goes from the address to the name and the second to the close button,
    // which therefore comes before the name in the tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), modal->manual()->closeButton());
}

TEST_F(AddProfileModalTest, TheManualPageComesBackEmptyAndCloseReturnsToTheOptions) {
    AddProfileModal* modal = openSheet(std::nullopt);
    modal->options()->manualButton()->click();
    ASSERT_EQ(modal->currentPage(), modal->manual());
    modal->manual()->nameField()->setText("Typed");
    modal->manual()->closeButton()->click();
    EXPECT_EQ(modal->currentPage(), modal->options());
    modal->options()->manualButton()->click();
    // Asks for the manual page again after reopening, so the check holds whether the form was
    // cleared or built anew.
    EXPECT_EQ(modal->manual()->nameField()->text(), "");
}

} // namespace
} // namespace zelno::test
