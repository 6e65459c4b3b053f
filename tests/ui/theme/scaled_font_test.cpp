/*
 * Scales fonts up and down and checks that each stays in its own unit.
 */
#include "ui/theme/scaled_font.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

TEST(ScaledFontTest, APixelSizedFontKeepsItsUnitAndAPointSizedOneItsOwn) {
    QFont pixels;
    pixels.setPixelSize(14);
    // 14 * 0.9 = 12.6 rounds to 13, and 14 * 1.1 = 15.4 rounds to 15.
    EXPECT_EQ(scaledFont(pixels, 0.9).pixelSize(), 13);
    EXPECT_EQ(scaledFont(pixels, 1.1).pixelSize(), 15);

    QFont points;
    points.setPointSizeF(10);
    EXPECT_DOUBLE_EQ(scaledFont(points, 0.9).pointSizeF(), 9.0);
    // Qt reports -1 for a font sized in points.
    EXPECT_EQ(scaledFont(points, 0.9).pixelSize(), -1);
}

} // namespace
} // namespace zelno
