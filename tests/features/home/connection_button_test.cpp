/*
 * Tests the connect button widget alone: states are pushed in with setState, clicks and keys are
 * sent to its circle, and a spy counts the tapped signal and keeps its argument. The fixture
 * serves the mouse tests. The focus tests build their own page with other widgets, because they
 * follow the keyboard as the button is disabled and enabled again.
 */
#include "features/home/view/connection_button.h"
#include "ui/modal_overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zelno {
namespace {

class ConnectionButtonTest : public testing::Test {
protected:
    // The button has no parent or layout here, so it is given its size hint by hand before clicks
    // are aimed at its geometry.
    void SetUp() override {
        button.resize(button.sizeHint());
        button.show();
    }

    // Clicks the middle of the circle's own rectangle, which lies inside the round area whatever
    // the size.
    void tapCircle() {
        QAbstractButton* circle = button.circle();
        QTest::mouseClick(circle, Qt::LeftButton, {}, circle->rect().center());
    }

    ConnectionButton button;
    // Declared after button because it is constructed from it: members are initialized in order of
    // declaration.
    QSignalSpy taps{&button, &ConnectionButton::tapped};
};

TEST_F(ConnectionButtonTest, TheCircleIsAnnouncedWithTheLabelAndTapsTheStatesAction) {
    button.setState({VpnState::connected, QStringLiteral("Connected"), true, ConnectButtonTap::disconnect});
    EXPECT_EQ(button.circle()->accessibleName(), "Connected");
    EXPECT_TRUE(button.circle()->isEnabled());

    tapCircle();

    ASSERT_EQ(taps.count(), 1);
    // The signal carries the action of the state set last, so the receiver need not look it up.
    EXPECT_EQ(taps.at(0).at(0).value<ConnectButtonTap>(), ConnectButtonTap::disconnect);
}

TEST_F(ConnectionButtonTest, ADisabledButtonIgnoresTaps) {
    button.setState({VpnState::connecting, QStringLiteral("Disconnecting..."), false, ConnectButtonTap::none});
    EXPECT_FALSE(button.circle()->isEnabled());

    tapCircle();

    EXPECT_EQ(taps.count(), 0);
}

TEST_F(ConnectionButtonTest, ATapOutsideTheCircleDoesNothing) {
    button.setState({VpnState::disconnected, QStringLiteral("Tap to connect"), true, ConnectButtonTap::connect});
    // The point (2, 2) is inside the widget's rectangle but in its corner, outside the round area.
    QTest::mouseClick(button.circle(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(taps.count(), 0);

    // The same state then reacts to a click in the centre, so the zero above comes from the
    // position and not from a dead button.
    tapCircle();
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.at(0).at(0).value<ConnectButtonTap>(), ConnectButtonTap::connect);
}

// A disconnection by keyboard, then the add-profile sheet opened while the core is still disconnecting: the button
// comes back enabled while the sheet has the keyboard. It must not take the keyboard from the sheet, else the
// sheet's next Space connects.
TEST(ConnectionButtonFocusTest, ComingBackEnabledUnderASheetLeavesTheKeyboardToTheSheet) {
    QWidget page;
    // The layout and the widgets added to it become children of the page, which deletes them when
    // it leaves scope.
    auto* layout = new QVBoxLayout(&page);
    auto* button = new ConnectionButton;
    auto* next = new QPushButton(QStringLiteral("Next"));
    layout->addWidget(button);
    layout->addWidget(next);
    page.resize(400, 800);
    page.show();
    // hasFocus needs an active window, so the page is activated before the keyboard is given to
    // the circle.
    QApplication::setActiveWindow(&page);
    QSignalSpy taps(button, &ConnectionButton::tapped);
    button->setState({VpnState::connected, QStringLiteral("Connected"), true, ConnectButtonTap::disconnect});
    button->circle()->setFocus();
    ASSERT_TRUE(button->circle()->hasFocus());

    QTest::keyClick(button->circle(), Qt::Key_Space);
    ASSERT_EQ(taps.count(), 1);
    // Disabling the focused circle makes it lose the keyboard, which sets up the question of who
    // has it when the button is enabled again.
    button->setState({VpnState::connecting, QStringLiteral("Disconnecting..."), false, ConnectButtonTap::none});
    auto* sheet = new QWidget;
    auto* sheetButton = new QPushButton(QStringLiteral("Clipboard"), sheet);
    // The QPointer turns null if the overlay is deleted elsewhere, which keeps the delete at the
    // end valid in either case.
    QPointer overlay = new ModalOverlay(&page, sheet, ModalOverlay::Kind::sheet);
    ASSERT_TRUE(sheetButton->hasFocus());
    button->setState({VpnState::disconnected, QStringLiteral("Tap to connect"), true, ConnectButtonTap::connect});

    EXPECT_TRUE(sheetButton->hasFocus());
    // The key goes to whichever widget has the focus, not to sheetButton by name. Had the button
    // taken the keyboard back, this Space would raise the count to 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(taps.count(), 1) << "no connection from the sheet's key";
    delete overlay;
}

TEST(ConnectionButtonFocusTest, AfterItsBusyMomentTheButtonTakesTheKeyboardBack) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* button = new ConnectionButton;
    layout->addWidget(button);
    // A second focusable widget gives the keyboard somewhere to go while the circle is disabled.
    layout->addWidget(new QPushButton(QStringLiteral("Next")));
    page.show();
    QApplication::setActiveWindow(&page);
    button->setState({VpnState::disconnected, QStringLiteral("Tap to connect"), true, ConnectButtonTap::connect});
    button->circle()->setFocus();
    // The disabled state takes the focus away; the next enabled state must return it, since no
    // sheet has claimed the keyboard in between.
    button->setState({VpnState::connecting, QStringLiteral("Connecting..."), false, ConnectButtonTap::none});
    EXPECT_FALSE(button->circle()->hasFocus());
    button->setState({VpnState::connected, QStringLiteral("Connected"), true, ConnectButtonTap::disconnect});
    EXPECT_TRUE(button->circle()->hasFocus());
}

} // namespace
} // namespace zelno
