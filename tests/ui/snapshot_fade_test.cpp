/*
 * Checks a cross-fade by the colour of one pixel: cover() is called while the host still has its
 * old colour, the host is then recoloured, and the fade on top lets the new colour through over
 * time. The tests pause the animation and often set its time by hand, so the colours they read do
 * not depend on the clock. QPointers show when a fade has been deleted.
 */
#include "test_support.h"
#include "ui/snapshot_fade.h"

#include <QPointer>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

class SnapshotFadeTest : public ::testing::Test {
protected:
    SnapshotFadeTest() {
        host.resize(200, 100);
        host.setAutoFillBackground(true);
        paint(Qt::black);
    }
    void paint(const QColor& colour) {
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, colour);
        host.setPalette(palette);
    }
    // grab() draws the host with its children, so a fade lying on it is in the picture. The point
    // is the middle of the 200 by 100 host.
    QColor shown() { return host.grab().toImage().pixelColor(100, 50); }

    QWidget host;
};

TEST_F(SnapshotFadeTest, TheOldLookGivesWayToTheNewOverTheFade) {
    host.show();
    QPointer<SnapshotFade> fade = SnapshotFade::cover(&host, 200ms);
    ASSERT_TRUE(fade);
    paint(Qt::white);

    EXPECT_TRUE(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(fade->geometry(), host.rect());
    auto* animation = fade->findChild<QVariantAnimation*>();
    ASSERT_TRUE(animation);
    animation->pause();
    animation->setCurrentTime(0);
    EXPECT_EQ(shown(), QColor(Qt::black)) << "the new look is under the picture of the old";
    animation->setCurrentTime(100);
    // At 100 of 200 ms black and white are mixed in equal parts, about 128 of 255.
    EXPECT_NEAR(shown().lightness(), 128, 3);
    // A paused animation never finishes, so it has to run again before the fade can go.
    animation->resume();
    ASSERT_TRUE(waitUntil([&] { return !fade; }));
    EXPECT_EQ(shown(), QColor(Qt::white));
}

TEST_F(SnapshotFadeTest, ASecondChangeFadesFromWhatWasShownAndTheFirstFadeGoes) {
    host.show();
    QPointer<SnapshotFade> first = SnapshotFade::cover(&host, 200ms);
    paint(Qt::white);
    first->findChild<QVariantAnimation*>()->pause();
    first->findChild<QVariantAnimation*>()->setCurrentTime(100);
    const QColor between = shown();

    // Taken while the first fade is half-way, so the new picture holds the grey in between and not
    // the white underneath.
    QPointer<SnapshotFade> second = SnapshotFade::cover(&host, 200ms);
    paint(Qt::black);

    // No event loop has run since cover(), so a deferred delete would not have removed the first
    // fade yet.
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    second->findChild<QVariantAnimation*>()->pause();
    EXPECT_EQ(shown(), between);
}

TEST_F(SnapshotFadeTest, OffScreenNothingIsLaidAndAResizeEndsTheFadeAtOnce) {
    EXPECT_EQ(SnapshotFade::cover(&host, 200ms), nullptr);

    host.show();
    QPointer<SnapshotFade> fade = SnapshotFade::cover(&host, 200ms);
    paint(Qt::white);
    host.resize(300, 100);
    // The new colour has to show before any events are handled; the fade object itself may go a
    // little later, hence the wait below.
    EXPECT_EQ(shown(), QColor(Qt::white));
    ASSERT_TRUE(waitUntil([&] { return !fade; }));
}

} // namespace
} // namespace zelno
