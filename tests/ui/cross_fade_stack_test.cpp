/*
 * Checks how CrossFadeStack swaps its current widget: with a fade when on screen, at once
 * otherwise. The fixture puts two labels in a stack inside a window that starts hidden, so each
 * test chooses whether to show it before the change. Tests look at the state right after the call,
 * then wait in real time for the animation to end. Replacing a widget, unlike switching, also
 * deletes the old one.
 */
#include "test_support.h"
#include "ui/cross_fade_stack.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::waitUntil;

class CrossFadeStackTest : public ::testing::Test {
protected:
    CrossFadeStackTest() {
        // Adding a label hands it to the stack, which deletes it, so the raw pointers need no
        // cleanup here.
        stack.addWidget(first);
        stack.addWidget(second);
    }

    // Only `shown` is on screen, drawn without a fading effect.
    static bool alone(const QWidget* shown, const QWidget* hidden) {
        // isVisible() is false for everything inside a hidden window, so this only makes sense
        // once the window is shown.
        return shown->isVisible() && !shown->graphicsEffect() && !hidden->isVisible();
    }

    QWidget window;
    // Declared after the window, so it is destroyed first and the window does not try to delete a
    // member.
    CrossFadeStack stack{&window};
    QLabel* first = new QLabel(QStringLiteral("first"));
    QLabel* second = new QLabel(QStringLiteral("a longer second"));
};

TEST_F(CrossFadeStackTest, AChangeOnScreenFadesBothAndEndsWithTheNextAlone) {
    window.show();
    ASSERT_TRUE(alone(first, second));
    // Taken while the shorter text is current and compared after the change: the hint must not
    // depend on which label shows.
    const QSize size = stack.sizeHint();

    stack.setCurrentWidget(second);

    EXPECT_TRUE(stack.isAnimating());
    EXPECT_TRUE(first->isVisible() && first->graphicsEffect());
    EXPECT_TRUE(second->isVisible() && second->graphicsEffect());
    ASSERT_TRUE(waitUntil([this] { return !stack.isAnimating(); }, Millis(5000)));
    EXPECT_TRUE(alone(second, first));
    EXPECT_EQ(stack.currentWidget(), second);
    EXPECT_EQ(stack.sizeHint(), size);
}

TEST_F(CrossFadeStackTest, AChangeDuringAnotherEndsTheFirstThere) {
    window.show();
    stack.setCurrentWidget(second);
    // No events run between the two calls, so the second change arrives while the first is still
    // animating.
    stack.setCurrentWidget(first);
    ASSERT_TRUE(waitUntil([this] { return !stack.isAnimating(); }, Millis(5000)));
    EXPECT_TRUE(alone(first, second));
}

TEST_F(CrossFadeStackTest, OffScreenTheChangeIsAtOnce) {
    stack.setCurrentWidget(second);
    EXPECT_FALSE(stack.isAnimating());
    EXPECT_EQ(stack.currentWidget(), second);
    // isVisibleTo() tells whether the widget would show if the window did, which is what can be
    // asked while the window is hidden.
    EXPECT_FALSE(first->isVisibleTo(&window));
    EXPECT_TRUE(second->isVisibleTo(&window));
    EXPECT_FALSE(first->graphicsEffect() || second->graphicsEffect());
}

TEST_F(CrossFadeStackTest, AReplacedWidgetFadesOutAndIsThenDeleted) {
    window.show();
    // Turns null when the label is deleted. From then on `first` dangles and must not be used.
    QPointer<QLabel> replaced = first;
    auto* next = new QLabel(QStringLiteral("next"));

    stack.replaceCurrentWidget(next, Qt::AlignCenter, true);

    EXPECT_TRUE(stack.isAnimating());
    EXPECT_EQ(stack.currentWidget(), next);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(replaced->isVisible() && replaced->graphicsEffect());
    // waitUntil also delivers deferred deletions, so this holds even if the stack lets go of the
    // label with deleteLater().
    ASSERT_TRUE(waitUntil([&] { return !replaced; }, Millis(5000)));
    EXPECT_TRUE(alone(next, second));
}

struct ReplaceAtOnceCase {
    const char* name;
    bool onScreen;
    bool fade;
};

class CrossFadeStackReplaceTest : public CrossFadeStackTest, public ::testing::WithParamInterface<ReplaceAtOnceCase> {};

TEST_P(CrossFadeStackReplaceTest, WithoutAFadeOrOffScreenTheReplacedWidgetGoesAtOnce) {
    window.setVisible(GetParam().onScreen);
    QPointer<QLabel> replaced = first;
    auto* next = new QLabel(QStringLiteral("next"));

    stack.replaceCurrentWidget(next, Qt::AlignCenter, GetParam().fade);

    EXPECT_FALSE(stack.isAnimating());
    EXPECT_EQ(stack.currentWidget(), next);
    // No events were processed since the call, so the old label has to be deleted inside
    // replaceCurrentWidget itself.
    EXPECT_FALSE(replaced);
    EXPECT_TRUE(next->isVisibleTo(&window) && !next->graphicsEffect());
}

// The remaining combination, on screen with a fade, is the animated one tested above.
INSTANTIATE_TEST_SUITE_P(Cases, CrossFadeStackReplaceTest,
                         ::testing::Values(ReplaceAtOnceCase{"onScreenWithoutFade", true, false},
                                           ReplaceAtOnceCase{"offScreenWithFade", false, true},
                                           ReplaceAtOnceCase{"offScreenWithoutFade", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelno
