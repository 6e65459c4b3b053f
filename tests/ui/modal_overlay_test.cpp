#include "ui/dialog_card.h"
#include "ui/modal_overlay.h"
#include "ui/return_keys.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

// The panel of one kind of layer, and the widget that should hold the keyboard when it opens.
struct Panel {
    QWidget* widget;
    QWidget* first;
    // The Tab stops of the panel, in order.
    int stops;
};

struct ModalCase {
    const char* name;
    ModalOverlay::Kind kind;
    std::function<Panel()> make;
};

// A question: Cancel and the affirmative answer, the default.
Panel question() {
    auto* card = new DialogCard(QStringLiteral("Add profile?"));
    card->setContent(new QLabel(QStringLiteral("Add the subscription of example.com?")));
    card->addButton(QStringLiteral("Cancel"));
    QPushButton* add = card->addButton(QStringLiteral("Add"));
    card->setDefaultButton(add);
    return {card, add, 2};
}

// An alert: a message and one button, no default set.
Panel alert() {
    auto* card = new DialogCard(QStringLiteral("Error"));
    card->setContent(new QLabel(QStringLiteral("The core could not start.")));
    QPushButton* ok = card->addButton(QStringLiteral("OK"));
    return {card, ok, 1};
}

// An alert whose message scrolls: the scroll area around the text is a stop, for the arrows, but the keyboard opens
// on the button.
Panel scrollingAlert() {
    auto* card = new DialogCard(QStringLiteral("No active profile"));
    auto* message = new QLabel(QStringLiteral("Add a profile first."));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->setContent(message, true);
    QPushButton* ok = card->addButton(QStringLiteral("OK"));
    return {card, ok, 2};
}

// An alert whose message holds a link: Tab reaches the message and then its link.
Panel linkedAlert() {
    auto* card = new DialogCard(QStringLiteral("Terms"));
    auto* message = new QLabel(QStringLiteral("Read the <a href=\"https://example.com/terms\">terms</a>."));
    message->setTextInteractionFlags(Qt::TextBrowserInteraction);
    card->setContent(message);
    QPushButton* ok = card->addButton(QStringLiteral("OK"));
    return {card, ok, 3};
}

// A form: a field, then Cancel and OK.
Panel form() {
    auto* card = new DialogCard(QStringLiteral("Port"));
    auto* field = new QLineEdit(QStringLiteral("2334"));
    card->setContent(field);
    card->addButton(QStringLiteral("Cancel"));
    card->setDefaultButton(card->addButton(QStringLiteral("OK")));
    return {card, field, 3};
}

// A list of choices: the current one takes the keyboard.
Panel picker() {
    auto* card = new DialogCard(QStringLiteral("Language"));
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    auto* group = new QButtonGroup(rows);
    QRadioButton* current = nullptr;
    for (const QString& name : {QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("فارسی")}) {
        auto* row = new QRadioButton(name, rows);
        group->addButton(row);
        layout->addWidget(row);
        if (name == QStringLiteral("Deutsch")) {
            row->setChecked(true);
            current = row;
        }
    }
    // Scrollable, as a long list is: the scroll area around the rows is no stop of its own.
    card->setContent(rows, true);
    card->addButton(QStringLiteral("Cancel"));
    return {card, current, 4};
}

// A sheet: a title and two cards.
Panel sheet() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("Add profile")));
    auto* clipboard = new QPushButton(QStringLiteral("From clipboard"), panel);
    layout->addWidget(clipboard);
    layout->addWidget(new QPushButton(QStringLiteral("Scan QR code"), panel));
    return {panel, clipboard, 2};
}

// A page behind the layer: a button that held the focus, one more, and a shortcut of the window.
class ModalOverlayTest : public testing::TestWithParam<ModalCase> {
protected:
    void SetUp() override {
        qApp->installEventFilter(&keys);
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(behind);
        layout->addWidget(other);
        layout->addWidget(field);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        behind->setFocus(Qt::TabFocusReason);
        panel = GetParam().make();
        overlay = new ModalOverlay(&window, panel.widget, GetParam().kind);
    }
    void TearDown() override { qApp->removeEventFilter(&keys); }

    ReturnKeys keys;
    QWidget window;
    QPushButton* behind = new QPushButton(QStringLiteral("Unblocker"), &window);
    QPushButton* other = new QPushButton(QStringLiteral("Connect"), &window);
    QLineEdit* field = new QLineEdit(&window);
    QShortcut* paste = new QShortcut(QKeySequence(QStringLiteral("Ctrl+V")), &window);
    Panel panel{};
    ModalOverlay* overlay = nullptr;
};

TEST_P(ModalOverlayTest, OpensWithTheKeyboardOnItsFirstControl) {
    EXPECT_EQ(QApplication::focusWidget(), panel.first);
}

TEST_P(ModalOverlayTest, TabAndShiftTabCycleInsideThePanel) {
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QWidget* start = QApplication::focusWidget();
        for (int i = 0; i < panel.stops; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            ASSERT_TRUE(panel.widget->isAncestorOf(QApplication::focusWidget())) << i;
        }
        EXPECT_EQ(QApplication::focusWidget(), start) << key;
    }
}

TEST_P(ModalOverlayTest, NoKeyReachesThePageBehind) {
    QSignalSpy pressedBehind(behind, &QPushButton::clicked);
    QSignalSpy pasted(paste, &QShortcut::activated);
    // Keys the panel leaves unanswered travel to its parents, up to the page.
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Down, Qt::Key_Space})
        QTest::keyClick(QApplication::focusWidget(), key);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    // A widget behind that takes the focus (the window's last focus, a page's own call) gives it back to the panel.
    behind->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(behind, Qt::Key_Space);
    QTest::keyClick(behind, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(pressedBehind.count(), 0);
    EXPECT_EQ(pasted.count(), 0);
    EXPECT_TRUE(panel.widget->isAncestorOf(QApplication::focusWidget()));
}

TEST_P(ModalOverlayTest, EscapeCancelsAndTheFocusGoesBackWhereItWas) {
    QSignalSpy dismissed(overlay, &ModalOverlay::dismissed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), behind);
    // The page answers its keys again.
    QSignalSpy pressedBehind(behind, &QPushButton::clicked);
    QTest::keyClick(behind, Qt::Key_Return);
    EXPECT_EQ(pressedBehind.count(), 1);
}

// Return closes the layer on its press (a field's Return presses the default) or on its release (a focused button):
// either way the keyboard goes back to the page while the key is held or not yet released, and neither its
// repeats nor its release act on the widget that gets the keyboard back.
TEST_P(ModalOverlayTest, TheReturnThatClosesTheLayerDoesNotActOnTheWidgetGettingTheKeyboardBack) {
    for (QAbstractButton* button : panel.widget->findChildren<QAbstractButton*>())
        QObject::connect(button, &QAbstractButton::clicked, overlay, &ModalOverlay::finish);
    QSignalSpy closed(overlay, &ModalOverlay::closed);
    QSignalSpy pressedBehind(behind, &QPushButton::clicked);

    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
    for (int repeat = 0; repeat < 3; ++repeat) {
        for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
            QKeyEvent held(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(QApplication::focusWidget(), &held);
        }
    }
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), behind);
    EXPECT_EQ(pressedBehind.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModalOverlayTest,
                         testing::Values(ModalCase{"Question", ModalOverlay::Kind::dialog, question},
                                         ModalCase{"Alert", ModalOverlay::Kind::dialog, alert},
                                         ModalCase{"ScrollingAlert", ModalOverlay::Kind::dialog, scrollingAlert},
                                         ModalCase{"LinkedAlert", ModalOverlay::Kind::dialog, linkedAlert},
                                         ModalCase{"Form", ModalOverlay::Kind::dialog, form},
                                         ModalCase{"Picker", ModalOverlay::Kind::dialog, picker},
                                         ModalCase{"Sheet", ModalOverlay::Kind::sheet, sheet}),
                         [](const auto& info) { return std::string(info.param.name); });

// At a cold start the question opens before the window is shown: the window's first focus goes into it.
TEST(ModalOverlayColdStartTest, AQuestionOpenedBeforeTheWindowShowsTakesTheKeyboardWhenItDoes) {
    QWidget window;
    window.resize(800, 600);
    auto* layout = new QVBoxLayout(&window);
    auto* start = new QPushButton(QStringLiteral("Start"), &window);
    layout->addWidget(start);
    Panel panel = question();
    new ModalOverlay(&window, panel.widget, ModalOverlay::Kind::dialog);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), panel.first);
}

// Over a sheet, a question is the one that takes the keys.
TEST(ModalOverlayStackTest, TheTopmostLayerHoldsTheKeyboard) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Panel below = sheet();
    new ModalOverlay(&window, below.widget, ModalOverlay::Kind::sheet);
    Panel above = question();
    auto* top = new ModalOverlay(&window, above.widget, ModalOverlay::Kind::dialog);
    ASSERT_EQ(QApplication::focusWidget(), above.first);
    QTest::keyClick(above.first, Qt::Key_Tab);
    EXPECT_TRUE(above.widget->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(top->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), below.first);
}

} // namespace
} // namespace zelno::test
