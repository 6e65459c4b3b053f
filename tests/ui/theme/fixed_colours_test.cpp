/*
 * Pins the two greens that FixedColours::chainFinalIp() returns, one for each value of its
 * argument.
 */
#include "ui/theme/theme_spec.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

TEST(FixedColours, TheChainsFinalIpMarkerHasItsOwnGreenOnEachPage) {
    EXPECT_EQ(FixedColours::chainFinalIp(true), QColor(0x99, 0xAD, 0x7A));
    EXPECT_EQ(FixedColours::chainFinalIp(false), QColor(0x57, 0x88, 0x0D));
}

} // namespace
} // namespace zelno
