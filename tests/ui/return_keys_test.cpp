/*
 * Sends synthetic keys to seven kinds of button with the ReturnKeys filter on the application, and
 * holds Return and keypad Enter to whatever Space does on the same button. Each ReturnCase brings
 * a factory; the fixture puts its button into a shown, active window and gives it the focus before
 * a test body runs. press() reduces one key to the clicks it caused and the checked state it left,
 * so the same test serves buttons that toggle and buttons that do not. A test without the fixture
 * covers a key that travels from a child up to its parent button.
 */
#include "ui/list_tile.h"
#include "ui/return_keys.h"
#include "ui/toggle_switch.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

// The name ends up in the test's own name, so it has to be unique and made of letters, digits or
// underscores. The button is made as a child of the widget passed in, which then owns it.
struct ReturnCase {
    const char* name;
    std::function<QAbstractButton*(QWidget*)> make;
};

// A button that is not a push button: Qt gives Return to none of these.
QAbstractButton* aToolButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("+"));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QAbstractButton* aCheckableToolButton(QWidget* parent) {
    auto* button = aToolButton(parent);
    button->setCheckable(true);
    return button;
}

QAbstractButton* aPushButton(QWidget* parent) {
    return new QPushButton(QStringLiteral("Start"), parent);
}

QAbstractButton* aCheckBox(QWidget* parent) {
    return new QCheckBox(QStringLiteral("Sniff"), parent);
}

// The button under test starts unchecked, so that a press has a state to change. The checked one
// is added to the group first because the test finds it as buttons().front() and checks it again
// to undo a press.
QAbstractButton* aRadioButton(QWidget* parent) {
    auto* group = new QButtonGroup(parent);
    auto* other = new QRadioButton(QStringLiteral("English"), parent);
    other->setChecked(true);
    auto* button = new QRadioButton(QStringLiteral("فارسی"), parent);
    group->addButton(other);
    group->addButton(button);
    return button;
}

QAbstractButton* aTile(QWidget* parent) {
    auto* row = new ListTile(Icon::settings, parent);
    row->setTitle(QStringLiteral("Language"));
    return row;
}

QAbstractButton* aSwitch(QWidget* parent) {
    return new ToggleSwitch(parent);
}

// With the filter the app installs, over a window that holds the button focused from the keyboard.
class ReturnKeysTest : public testing::TestWithParam<ReturnCase> {
protected:
    void SetUp() override {
        qApp->installEventFilter(&keys);
        auto* layout = new QVBoxLayout(&window);
        button = GetParam().make(&window);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        // Activation is the window system's answer and comes later, so it is waited for:
        // focusWidget() would not be the button in a window that is not active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button);
    }
    void TearDown() override { qApp->removeEventFilter(&keys); }

    // Both parts are needed: clicks alone would not show a toggle that went wrong, and the state
    // alone says nothing about a plain button.
    struct Effect {
        int clicks;
        bool checked;
        bool operator==(const Effect&) const = default;
    };
    // The spy lives for one call, so clicks never add up between keys. An unchecked check box
    // gives {1, true} and is then unchecked again, which emits toggled but not clicked. A button
    // in an exclusive group cannot be unchecked that way, so its reset is left to the test.
    Effect press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const bool before = button->isChecked();
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(button, key, modifiers);
        const Effect effect{static_cast<int>(clicked.count()), button->isChecked()};
        // Each key starts from the same state.
        if (button->isChecked() != before && !button->autoExclusive())
            button->setChecked(before);
        return effect;
    }

    ReturnKeys keys;
    QWidget window;
    QAbstractButton* button = nullptr;
};

TEST_P(ReturnKeysTest, ReturnAndEnterDoWhatSpaceDoes) {
    const Effect space = press(Qt::Key_Space);
    EXPECT_EQ(space.clicks, 1);
    if (button->autoExclusive())
        qobject_cast<QRadioButton*>(button->group()->buttons().front())->setChecked(true);
    EXPECT_EQ(press(Qt::Key_Return), space);
    if (button->autoExclusive())
        qobject_cast<QRadioButton*>(button->group()->buttons().front())->setChecked(true);
    // The keypad's Enter arrives with KeypadModifier set, so that modifier must not stop the press
    // as Control does in the next test.
    EXPECT_EQ(press(Qt::Key_Enter, Qt::KeypadModifier), space);
}

TEST_P(ReturnKeysTest, ReturnWithAModifierOrOnADisabledButtonPressesNothing) {
    // Tried while the button is still enabled: after setEnabled(false) a count of 0 would say
    // nothing about the modifier.
    EXPECT_EQ(press(Qt::Key_Return, Qt::ControlModifier).clicks, 0);
    button->setEnabled(false);
    EXPECT_EQ(press(Qt::Key_Return).clicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ReturnKeysTest,
                         testing::Values(ReturnCase{"ToolButton", aToolButton},
                                         ReturnCase{"CheckableToolButton", aCheckableToolButton},
                                         ReturnCase{"PushButton", aPushButton}, ReturnCase{"CheckBox", aCheckBox},
                                         ReturnCase{"RadioButton", aRadioButton}, ReturnCase{"ListTile", aTile},
                                         ReturnCase{"ToggleSwitch", aSwitch}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain QWidget ignores Return, so Qt offers the same key to its parent next, and a filter on
// the application sees that second delivery too. The outer button must not take it for its own
// key, since the focus is on the inner widget.
TEST(ReturnKeysFocusTest, OnlyTheFocusedButtonIsPressedNotTheParentAnIgnoredKeyTravelsTo) {
    ReturnKeys keys;
    qApp->installEventFilter(&keys);
    QToolButton outer;
    outer.setFocusPolicy(Qt::StrongFocus);
    auto* inner = new QWidget(&outer);
    inner->setFocusPolicy(Qt::StrongFocus);
    outer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outer));
    inner->setFocus();
    QSignalSpy clicked(&outer, &QAbstractButton::clicked);
    QTest::keyClick(inner, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 0);
    qApp->removeEventFilter(&keys);
}

} // namespace
} // namespace zelno::test
