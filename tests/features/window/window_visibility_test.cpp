/*
 * Checks when a stored window position may be used again. `checkWindowVisibility` gets the
 * window's position and size and the list of displays, and says yes when a single display holds
 * the whole window, give or take ten pixels at each edge. Each table row is one call with its
 * expected answer, and every edge is tested at exactly ten pixels over and at eleven.
 */
#include "features/window/model/window_visibility.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

struct VisibilityCase {
    const char* name;
    QPointF position;
    QSizeF size;
    // May be empty, in which case no position counts as visible.
    std::vector<DisplayArea> displays;
    bool visible;
};

// The two displays stand side by side: the second begins at x = 1920, where the first ends.
const DisplayArea left{QPointF(0, 0), QSizeF(1920, 1080)};
const DisplayArea right{QPointF(1920, 0), QSizeF(1280, 1024)};

class WindowVisibilityTest : public testing::TestWithParam<VisibilityCase> {};

TEST_P(WindowVisibilityTest, AWindowIsRestoredOnlyWhenOneDisplayHoldsItWithinTenPixels) {
    const VisibilityCase& c = GetParam();
    EXPECT_EQ(checkWindowVisibility(c.position, c.size, c.displays), c.visible);
}

// The right edge allows 1920 + 10 = 1930: 1062 + 868 reaches it exactly, 1063 + 868 = 1931 is one
// too far. At the bottom 422 + 668 = 1090 is still within 1080 + 10. A window from x = 1500 to
// 2368 is fully covered by the two displays together, yet neither holds it alone. The last row
// starts at -1270 on a display whose origin is -1280, so edges are measured from the display's
// origin and not from zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowVisibilityTest,
    testing::Values(VisibilityCase{"inside", QPointF(100, 100), QSizeF(868, 668), {left}, true},
                    VisibilityCase{"fillsTheDisplay", QPointF(0, 0), QSizeF(1920, 1080), {left}, true},
                    VisibilityCase{"tenBeyondTheLeft", QPointF(-10, 100), QSizeF(868, 668), {left}, true},
                    VisibilityCase{"elevenBeyondTheLeft", QPointF(-11, 100), QSizeF(868, 668), {left}, false},
                    VisibilityCase{"tenBeyondTheTop", QPointF(100, -10), QSizeF(868, 668), {left}, true},
                    VisibilityCase{"elevenBeyondTheTop", QPointF(100, -11), QSizeF(868, 668), {left}, false},
                    VisibilityCase{"tenBeyondTheRight", QPointF(1062, 100), QSizeF(868, 668), {left}, true},
                    VisibilityCase{"elevenBeyondTheRight", QPointF(1063, 100), QSizeF(868, 668), {left}, false},
                    VisibilityCase{"tenBeyondTheBottom", QPointF(100, 422), QSizeF(868, 668), {left}, true},
                    VisibilityCase{"elevenBeyondTheBottom", QPointF(100, 423), QSizeF(868, 668), {left}, false},
                    VisibilityCase{"onTheSecondDisplay", QPointF(2000, 100), QSizeF(868, 668), {left, right}, true},
                    VisibilityCase{"acrossTwoDisplays", QPointF(1500, 100), QSizeF(868, 668), {left, right}, false},
                    VisibilityCase{"offEveryDisplay", QPointF(5000, 5000), QSizeF(868, 668), {left, right}, false},
                    VisibilityCase{"noDisplays", QPointF(0, 0), QSizeF(868, 668), {}, false},
                    VisibilityCase{"displayWithUnknownArea",
                                   QPointF(0, 0),
                                   QSizeF(868, 668),
                                   {DisplayArea{QPointF(0, 0), std::nullopt}},
                                   false},
                    VisibilityCase{"displayWithAnOffsetOrigin",
                                   QPointF(-1270, 40),
                                   QSizeF(868, 668),
                                   {DisplayArea{QPointF(-1280, 30), QSizeF(1280, 1024)}},
                                   true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelno
