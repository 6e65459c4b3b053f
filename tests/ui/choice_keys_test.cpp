/*
 * Checks the keyboard behaviour that ChoiceKeys::install adds to a group of radio buttons: arrows
 * move the checked choice and the focus together, while only Return, Space or a click commits. The
 * fixture shows three buttons in an active window and spies on the group's idClicked, which stands
 * for a commit. The parameterised test covers single arrow moves, the others what commits and with
 * which id.
 */
#include "ui/choice_keys.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

// Three choices as a picker shows them, the first chosen.
class ChoiceKeysTest : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        for (int i = 0; i < 3; ++i) {
            auto* choice = new QRadioButton(QStringLiteral("Choice %1").arg(i), &window);
            layout->addWidget(choice);
            // The id equals the index, so button(i), checkedId() and the id in the signal all
            // speak of the same number.
            group.addButton(choice, i);
        }
        group.button(0)->setChecked(true);
        ChoiceKeys::install(&group);
        window.show();
        window.activateWindow();
        // Focus is only reported in an active window, so hasFocus() would fail below without this
        // wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        group.button(0)->setFocus();
    }

    QWidget window;
    QButtonGroup group;
    // Declared after the group it watches, since members are built in order. setChecked() from
    // code does not emit idClicked, so the setup leaves the count at 0.
    QSignalSpy committed{&group, &QButtonGroup::idClicked};
};

struct MoveCase {
    const char* name;
    Qt::Key key;
    Qt::LayoutDirection direction;
    int from;
    int to;
};

class ChoiceMoveTest : public ChoiceKeysTest, public testing::WithParamInterface<MoveCase> {};

// Starts from any button: the case first checks and focuses `from`, then sends one key and
// compares with `to`.
TEST_P(ChoiceMoveTest, AnArrowMovesTheChoiceAndTheFocusWithoutCommitting) {
    const MoveCase& move = GetParam();
    window.setLayoutDirection(move.direction);
    group.button(move.from)->setChecked(true);
    group.button(move.from)->setFocus();

    QTest::keyClick(group.button(move.from), move.key);

    EXPECT_EQ(group.checkedId(), move.to);
    EXPECT_TRUE(group.button(move.to)->hasFocus());
    EXPECT_EQ(committed.count(), 0);
}

// Left counts as forward in a right-to-left layout, so it goes from 0 to 1 as Right does in the
// other. The last two cases pin that the ends do not wrap: from 2, Down stays on 2.
INSTANTIATE_TEST_SUITE_P(Keys, ChoiceMoveTest,
                         testing::Values(MoveCase{"Down", Qt::Key_Down, Qt::LeftToRight, 0, 1},
                                         MoveCase{"Up", Qt::Key_Up, Qt::LeftToRight, 2, 1},
                                         MoveCase{"RightInLeftToRight", Qt::Key_Right, Qt::LeftToRight, 0, 1},
                                         MoveCase{"LeftInRightToLeft", Qt::Key_Left, Qt::RightToLeft, 0, 1},
                                         MoveCase{"UpAtTheFirstStays", Qt::Key_Up, Qt::LeftToRight, 0, 0},
                                         MoveCase{"DownAtTheLastStays", Qt::Key_Down, Qt::LeftToRight, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChoiceKeysTest, ReturnCommitsTheChoiceTheArrowsReached) {
    QTest::keyClick(group.button(0), Qt::Key_Down);
    // Each key goes to the button the one before moved to: 0, then 1, then 2.
    QTest::keyClick(group.button(1), Qt::Key_Down);
    QTest::keyClick(group.button(2), Qt::Key_Return);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed[0][0].toInt(), 2);
}

TEST_F(ChoiceKeysTest, SpaceAndAClickCommitAsBefore) {
    QTest::keyClick(group.button(1), Qt::Key_Space);
    QTest::mouseClick(group.button(2), Qt::LeftButton);
    // One signal for each action, in order: id 1 from Space, id 2 from the click.
    ASSERT_EQ(committed.count(), 2);
    EXPECT_EQ(committed[0][0].toInt(), 1);
    EXPECT_EQ(committed[1][0].toInt(), 2);
}

} // namespace
} // namespace zelno::test
