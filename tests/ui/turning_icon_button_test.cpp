/*
 * Checks that a button turns its glyph gradually while its window is shown and jumps straight to
 * the angle while it is not. The tests take hold of the button's own animation, set its time by
 * hand and read back both the reported angle and the drawn icon.
 */
#include "test_support.h"
#include "ui/turning_icon_button.h"

#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

class TurningIconButtonTest : public ::testing::Test {
protected:
    // Holds the turn at `at` of its 100 ms.
    void holdAt(int at) {
        auto* turn = button->findChild<QVariantAnimation*>();
        ASSERT_TRUE(turn);
        // Paused first, so that the clock can't move the angle between setting the time and
        // reading it.
        turn->pause();
        turn->setCurrentTime(at);
    }
    QImage drawn() const { return button->icon().pixmap(button->iconSize()).toImage(); }
    // How far down the glyph's weight sits, from 0 (top) to 1 (bottom): an upward arrow's head makes it light above.
    qreal weightDown() const {
        const QImage image = drawn().convertToFormat(QImage::Format_ARGB32);
        qreal weight = 0;
        qreal moment = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                weight += image.pixelColor(x, y).alphaF();
                // Rows count from their centres: weight only in row 5 of 24 gives 5.5 / 24, about
                // 0.23. A blank image gives 0 / 0, and that NaN fails either comparison with 0.5.
                moment += image.pixelColor(x, y).alphaF() * (y + 0.5);
            }
        return moment / weight / image.height();
    }

    // Declared before the button, whose initialiser takes its address.
    QWidget window;
    TurningIconButton* button = new TurningIconButton(Icon::arrowUpward, 100ms, &window);
};

TEST_F(TurningIconButtonTest, OnScreenANewAngleIsReachedThroughTheAnglesBetween) {
    if (!Icons::isAvailable())
        GTEST_SKIP() << "the icon font is not installed";
    window.show();
    const QImage up = drawn();
    ASSERT_LT(weightDown(), 0.5);

    button->turnTo(180);

    EXPECT_TRUE(button->isTurning());
    holdAt(50);
    EXPECT_DOUBLE_EQ(button->angle(), 90);
    EXPECT_NE(drawn(), up);
    holdAt(100);
    EXPECT_DOUBLE_EQ(button->angle(), 180);
    EXPECT_GT(weightDown(), 0.5) << "the arrow points down";

    // Back from half-way: from where it is drawn, the other way round.
    button->turnTo(0);
    holdAt(0);
    EXPECT_DOUBLE_EQ(button->angle(), 180);
    holdAt(50);
    EXPECT_DOUBLE_EQ(button->angle(), 90);
    // Lets the held turn run out by itself from 50 ms, to check that it ends at exactly 0 with the
    // first picture.
    button->findChild<QVariantAnimation*>()->resume();
    ASSERT_TRUE(waitUntil([this] { return !button->isTurning(); }));
    EXPECT_DOUBLE_EQ(button->angle(), 0);
    EXPECT_EQ(drawn(), up);
}

TEST_F(TurningIconButtonTest, OffScreenTheAngleIsTakenAtOnce) {
    // The window was never shown here, so the angle is checked with no waiting.
    button->turnTo(180);
    EXPECT_FALSE(button->isTurning());
    EXPECT_DOUBLE_EQ(button->angle(), 180);
}

} // namespace
} // namespace zelno
