/*
 * Checks when the bubble from SliderValueBubble::attach() is visible and where it stands over its
 * slider. SetUp shows and activates the window before attaching, since focus needs an active
 * window, and a second slider is there to take the focus away. Pressing is checked at once, while
 * a focus change is followed by processEvents() before the bubble is looked at.
 */
#include "ui/slider_value_bubble.h"

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zelno {
namespace {

class SliderValueBubbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(20, 60, 20, 20);
        layout->addWidget(other);
        layout->addWidget(slider);
        slider->setRange(0, 10);
        window.resize(300, 160);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        bubble = SliderValueBubble::attach(slider);
        bubble->setText(QStringLiteral("3"));
        QApplication::processEvents();
    }

    QWidget window;
    // Both sliders start without a parent; adding them to the window's layout in SetUp hands them
    // to the window, which deletes them.
    QSlider* other = new QSlider(Qt::Horizontal);
    QSlider* slider = new QSlider(Qt::Horizontal);
    SliderValueBubble* bubble = nullptr;
};

TEST_F(SliderValueBubbleTest, ShowsOnlyWhileTheSliderIsPressedOrFocused) {
    EXPECT_FALSE(bubble->isVisible());
    slider->setSliderDown(true);
    EXPECT_TRUE(bubble->isVisible());
    slider->setSliderDown(false);
    EXPECT_FALSE(bubble->isVisible());
    slider->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(bubble->isVisible());
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(SliderValueBubbleTest, StandsAboveTheHandleAndFollowsIt) {
    slider->setFocus();
    QApplication::processEvents();
    const auto centreX = [this] { return bubble->geometry().center().x(); };
    const int sliderTop = slider->mapTo(&window, QPoint()).y();
    // The bubble's geometry is in the window's coordinates, so the slider's top is mapped there
    // before the two are compared.
    EXPECT_LE(bubble->geometry().bottom(), sliderTop + slider->height() / 2);
    const int atStart = centreX();
    slider->setValue(10);
    // Going from 0 to 10 takes the handle across the whole groove. The slider is about 260 wide,
    // 300 less two margins of 20, so a move of over 100 is well within its travel.
    EXPECT_GT(centreX(), atStart + 100);
    EXPECT_EQ(bubble->parentWidget(), &window) << "not clipped by the slider";
    bubble->setText(QStringLiteral("7"));
    EXPECT_EQ(bubble->text(), QStringLiteral("7"));
}

} // namespace
} // namespace zelno
