/*
 * Checks which button of a DialogCard a key presses while the card sits in a ModalOverlay. The
 * fixture opens a question with Cancel and a default OK over an active window. Tests then send
 * keys to the focused widget and count clicks with signal spies. A focused button answers for
 * itself, Return elsewhere falls to the default, and Escape dismisses the overlay.
 */
#include "ui/dialog_card.h"
#include "ui/modal_overlay.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

// A question as the dialog host shows it: a message, Cancel, then the affirmative answer, over a window.
class DialogCardKeysTest : public testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        // QApplication::focusWidget() is null without an active window, and the tests send their
        // keys to it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        card = new DialogCard(QStringLiteral("Add profile?"));
        card->setContent(new QLabel(QStringLiteral("Add the subscription?")));
        cancel = card->addButton(QStringLiteral("Cancel"));
        accept = card->addButton(QStringLiteral("OK"));
        // The buttons and the default are set before the overlay is made, as the first test
        // expects the focus on OK as soon as it opens.
        card->setDefaultButton(accept);
        overlay = new ModalOverlay(&window, card, ModalOverlay::Kind::dialog);
    }

    QWidget window;
    DialogCard* card = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* accept = nullptr;
    ModalOverlay* overlay = nullptr;
};

TEST_F(DialogCardKeysTest, TheQuestionOpensOnItsAffirmativeAnswerAndReturnOrEnterAccepts) {
    EXPECT_EQ(QApplication::focusWidget(), accept);
    // Return is the main key and Enter the one on the keypad; Qt reports them as different keys. A
    // new spy for each round keeps the expected count at 1.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QSignalSpy accepted(accept, &QPushButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(accepted.count(), 1) << key;
    }
}

struct PressCase {
    const char* name;
    Qt::Key key;
};

class FocusedButtonTest : public DialogCardKeysTest, public testing::WithParamInterface<PressCase> {};

// OK stays the default throughout, so a click on it would show that the default won over the
// focus.
TEST_P(FocusedButtonTest, PressesTheFocusedButtonNotTheDefault) {
    cancel->setFocus(Qt::TabFocusReason);
    QSignalSpy cancelled(cancel, &QPushButton::clicked);
    QSignalSpy accepted(accept, &QPushButton::clicked);
    QTest::keyClick(cancel, GetParam().key);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(accepted.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, FocusedButtonTest,
                         testing::Values(PressCase{"Return", Qt::Key_Return}, PressCase{"Enter", Qt::Key_Enter},
                                         PressCase{"Space", Qt::Key_Space}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogCardKeysTest, EscapeCancelsTheQuestion) {
    QSignalSpy dismissed(overlay, &ModalOverlay::dismissed);
    QSignalSpy accepted(accept, &QPushButton::clicked);
    // Escape goes to the focused OK button, yet has to end at the overlay without clicking OK.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(accepted.count(), 0);
}

TEST_F(DialogCardKeysTest, ReturnElsewhereInTheCardPressesTheDefault) {
    auto* field = new QLineEdit(card);
    // A child added to a card already on screen stays hidden until shown, and a hidden field could
    // not take the focus.
    field->show();
    field->setFocus();
    QSignalSpy accepted(accept, &QPushButton::clicked);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(DialogCardKeysTest, ADisabledDefaultIsNotPressed) {
    // Disabled while it is still the default, so the card must check the state of the button when
    // Return arrives.
    accept->setEnabled(false);
    auto* field = new QLineEdit(card);
    field->show();
    field->setFocus();
    QSignalSpy accepted(accept, &QPushButton::clicked);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 0);
}

} // namespace
} // namespace zelno::test
