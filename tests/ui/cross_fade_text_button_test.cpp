/*
 * Checks that CrossFadeTextButton blends from one text to the next on screen and switches at once
 * otherwise. Drawing is judged by comparing images: `button` is the one under test, and `still`,
 * of the same size, renders each text without a fade as the reference. The fade test drives the
 * button's own animation by hand to look at chosen moments.
 */
#include "test_support.h"
#include "ui/cross_fade_text_button.h"

#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

const QString kMasked = QStringLiteral("203.*.*.9");
const QString kRevealed = QStringLiteral("203.0.113.9");

class CrossFadeTextButtonTest : public ::testing::Test {
protected:
    CrossFadeTextButtonTest() {
        // Equal fixed sizes keep the grabbed images comparable, whatever the length of the text.
        for (CrossFadeTextButton* each : {button, still})
            each->setFixedSize(160, 32);
        button->showText(kMasked, false);
    }
    // What a button showing `text` alone draws.
    QImage alone(const QString& text) {
        still->showText(text, false);
        return still->grab().toImage();
    }

    QWidget window;
    CrossFadeTextButton* button = new CrossFadeTextButton(200ms, &window);
    CrossFadeTextButton* still = new CrossFadeTextButton(200ms, &window);
};

TEST_F(CrossFadeTextButtonTest, OnScreenTheOldTextFadesOutAsTheNewFadesIn) {
    window.show();

    button->showText(kRevealed, true);

    EXPECT_TRUE(button->isFading());
    // The new text and room for it are reported from the start of the fade, not from its end.
    EXPECT_EQ(button->text(), kRevealed);
    EXPECT_GE(button->sizeHint().width(), button->fontMetrics().horizontalAdvance(kRevealed));
    auto* fade = button->findChild<QVariantAnimation*>();
    ASSERT_TRUE(fade);
    // Paused so that real time cannot move the fade between setting a moment and grabbing the
    // image.
    fade->pause();
    fade->setCurrentTime(0);
    EXPECT_EQ(button->grab().toImage(), alone(kMasked));
    // Halfway through the 200 ms the button was built with: the picture must match neither text
    // alone.
    fade->setCurrentTime(100);
    const QImage between = button->grab().toImage();
    EXPECT_NE(between, alone(kMasked));
    EXPECT_NE(between, alone(kRevealed));
    // Runs on from 100 ms, so the end is reached by the animation itself and not by a jump.
    fade->resume();
    ASSERT_TRUE(waitUntil([this] { return !button->isFading(); }));
    EXPECT_EQ(button->grab().toImage(), alone(kRevealed));
}

struct AtOnceCase {
    const char* name;
    bool onScreen;
    bool fade;
};

class CrossFadeTextButtonAtOnceTest : public CrossFadeTextButtonTest,
                                      public ::testing::WithParamInterface<AtOnceCase> {};

TEST_P(CrossFadeTextButtonAtOnceTest, WithoutAFadeOrOffScreenTheNewTextShowsAtOnce) {
    window.setVisible(GetParam().onScreen);
    button->showText(kRevealed, GetParam().fade);
    EXPECT_FALSE(button->isFading());
    EXPECT_EQ(button->text(), kRevealed);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrossFadeTextButtonAtOnceTest,
                         ::testing::Values(AtOnceCase{"onScreenWithoutFade", true, false},
                                           AtOnceCase{"offScreenWithFade", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelno
