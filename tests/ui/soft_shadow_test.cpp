/*
 * Checks a card's shadow as a picture and as a widget. SoftShadow::render() is sampled for its
 * alpha at chosen points, and a SoftShadow attached to a card is followed while the card is moved,
 * raised, hidden, shown and deleted. Both tests use the same Look, and their expected sizes and
 * positions follow from its blur and offset.
 */
#include "ui/soft_shadow.h"
#include "ui/theme/theme_spec.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace zelno {
namespace {

const SoftShadow::Look look{
    .cornerRadius = 16, .blur = 24, .offset = QPoint(0, 6), .colour = FixedColours::bannerShadow, .faceOpacity = 0.5};
const int middle = qRound(FixedColours::bannerShadow.alpha() * 0.5);

// Reads one byte per pixel, so it holds only for an 8-bit picture whose bytes are the alpha. The
// point must lie inside the picture.
int alphaAt(const QImage& image, int x, int y) {
    return image.constScanLine(y)[x];
}

TEST(SoftShadowTest, IsTheCardsShapeBlurredOutToTheMargin) {
    const QImage shadow = SoftShadow::render(QSize(200, 80), look);

    // The blur adds a margin of 24 on each side: 200 + 48 by 80 + 48. The offset does not change
    // the picture's size.
    ASSERT_EQ(shadow.size(), QSize(248, 128));
    // Full under the middle, about half at the card's edge, nothing at the margin's outer edge, and the same on
    // every side.
    EXPECT_NEAR(alphaAt(shadow, 124, 64), middle, 1);
    EXPECT_NEAR(alphaAt(shadow, 24, 64), middle / 2, 4);
    EXPECT_EQ(alphaAt(shadow, 0, 64), 0);
    EXPECT_EQ(alphaAt(shadow, 124, 0), 0);
    EXPECT_EQ(alphaAt(shadow, 0, 0), 0);
    // Columns 0 to 247 and rows 0 to 127 mirror as 247 - x and 127 - y: (30, 40) is compared with
    // (217, 40) and (30, 87).
    for (const QPoint& at : {QPoint(30, 40), QPoint(10, 64), QPoint(124, 20)}) {
        const int x = at.x();
        const int y = at.y();
        EXPECT_EQ(alphaAt(shadow, x, y), alphaAt(shadow, 247 - x, y));
        EXPECT_EQ(alphaAt(shadow, x, y), alphaAt(shadow, x, 127 - y));
    }
    // The rounded corner sheds more than the straight edge beside it.
    EXPECT_LT(alphaAt(shadow, 26, 26), alphaAt(shadow, 26, 64));
}

TEST(SoftShadowTest, FollowsItsCardUnderneathAndGoesWithIt) {
    QWidget page;
    page.resize(400, 300);
    auto* card = new QWidget(&page);
    auto* shadow = new SoftShadow(card, look);
    new QWidget(&page); // a sibling above the card, for raise() to pass
    card->setGeometry(50, 60, 200, 80);
    page.show();

    // Out by the blur and down by the offset: 50 - 24 = 26 and 60 - 24 + 6 = 42.
    EXPECT_EQ(shadow->geometry(), QRect(26, 42, 248, 128));
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QObjectList& order = page.children();
    // children() runs from the bottom of the stack to the top, so the index just before the card's
    // means directly beneath it.
    EXPECT_EQ(order.indexOf(shadow) + 1, order.indexOf(card));

    card->setGeometry(10, 20, 100, 40);
    EXPECT_EQ(shadow->geometry(), QRect(-14, 2, 148, 88));
    // Raising puts the card above the sibling made after it, and the shadow has to come along to
    // stay next to it.
    card->raise();
    EXPECT_EQ(page.children().indexOf(shadow) + 1, page.children().indexOf(card));
    card->hide();
    EXPECT_FALSE(shadow->isVisible());
    card->show();
    EXPECT_TRUE(shadow->isVisible());

    QPointer<SoftShadow> gone = shadow;
    delete card;
    // No event loop runs here, so a shadow that goes by deleteLater() is deleted only when these
    // events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

} // namespace
} // namespace zelno
