/*
 * Checks that FloatingActionButton sits 16 pixels from the bottom corner where text ends, and
 * stays there as its parent or content changes. Each test places the button in a plain widget,
 * shows it, lets pending events run and compares the geometry. Sizes and directions are varied,
 * then text length and a width limit.
 */
#include "ui/floating_action_button.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace zelno {
namespace {

struct PlacementCase {
    const char* name;
    Qt::LayoutDirection direction;
    QSize area;
    // Where the button's outer corners stand: the bottom one at 16 from the corner on the side where text ends.
    int left;
    // Only the edge nearest its corner is compared: `right` for left-to-right, `left` for
    // right-to-left. The other field is 0 and is not read.
    int right;
};

class FloatingPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(FloatingPlacementTest, TheButtonKeepsToTheCornerWhereTextEnds) {
    const PlacementCase& c = GetParam();
    QWidget area;
    area.setLayoutDirection(c.direction);
    // Placed at this size first and resized afterwards without another place(), so the button has
    // to follow its parent.
    area.resize(200, 150);
    auto* button = new FloatingActionButton(QStringLiteral("fab"), &area);
    button->setText(QStringLiteral("Add profile"));
    button->place();
    area.resize(c.area);
    area.show();
    QApplication::processEvents();
    const QRect shown = button->geometry();
    EXPECT_EQ(shown.height(), 56);
    EXPECT_GE(shown.width(), 56);
    // QRect::bottom() is the last pixel inside, hence the extra 1: in a height of 700 it is 683.
    // right() works the same way, while left() needs no such step.
    EXPECT_EQ(shown.bottom(), c.area.height() - 16 - 1);
    if (c.direction == Qt::LeftToRight)
        EXPECT_EQ(shown.right(), c.right);
    else
        EXPECT_EQ(shown.left(), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FloatingPlacementTest,
    testing::Values(PlacementCase{"LeftToRightWide", Qt::LeftToRight, {1000, 700}, 0, 1000 - 16 - 1},
                    PlacementCase{"LeftToRightNarrow", Qt::LeftToRight, {400, 800}, 0, 400 - 16 - 1},
                    PlacementCase{"RightToLeftWide", Qt::RightToLeft, {1000, 700}, 16, 0},
                    PlacementCase{"RightToLeftNarrow", Qt::RightToLeft, {400, 800}, 16, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FloatingActionButtonTest, AChangeOfDirectionMovesItToTheOtherCornerAndALongerTextWidensIt) {
    QWidget area;
    area.resize(600, 400);
    auto* button = new FloatingActionButton(QStringLiteral("fab"), &area);
    button->setText(QStringLiteral("Add"));
    button->place();
    area.show();
    QApplication::processEvents();
    EXPECT_EQ(button->geometry().right(), 600 - 16 - 1);
    area.setLayoutDirection(Qt::RightToLeft);
    // No place() here: the change of direction alone must move the button.
    QApplication::processEvents();
    EXPECT_EQ(button->geometry().left(), 16);
    const int narrow = button->width();
    button->setText(QStringLiteral("Add a profile from the clipboard"));
    // With the left edge held at 16, the longer text can only grow the button to the right.
    button->place();
    EXPECT_GT(button->width(), narrow);
    EXPECT_EQ(button->geometry().left(), 16);
}

TEST(FloatingActionButtonTest, AWidthLimitHoldsOverWhatItsContentAsksForAndKeepsItInItsCorner) {
    QWidget area;
    area.resize(600, 400);
    auto* button = new FloatingActionButton(QStringLiteral("fab"), &area);
    button->setIcon(QIcon(QPixmap(24, 24)));
    button->setText(QStringLiteral("Add new value"));
    // Makes sure the limit below really cuts: the content asks for more than 56.
    ASSERT_GT(button->sizeHint().width(), 56);
    button->setMaximumWidth(56);
    button->place();
    area.show();
    QApplication::processEvents();
    // The corner is reckoned from the limited width: x is 600 - 16 - 56 = 528 and y is 400 - 16 -
    // 56 = 328.
    EXPECT_EQ(button->geometry(), QRect(600 - 16 - 56, 400 - 16 - 56, 56, 56));
}

} // namespace
} // namespace zelno
