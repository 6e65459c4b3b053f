/*
 * Tests the helpers that format a proxy tile at the values where their results change: the number
 * of grid columns for a width, the text and band of a delay, and the suffix that names a group's
 * selected member.
 */
#include "features/proxy/model/proxy_tile_format.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

struct ColumnsCase {
    int width;
    int columns;
};

class ProxyGridColumnsTest : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(ProxyGridColumnsTest, OnePerFullCellWidthAndAtLeastOne) {
    EXPECT_EQ(proxyGridColumns(GetParam().width), GetParam().columns);
}

// The results follow whole multiples of 268 with a minimum of one: 535 holds one full cell, 536
// two, 804 three, and 1280 four, since a fifth would need 1340.
INSTANTIATE_TEST_SUITE_P(Widths, ProxyGridColumnsTest,
                         ::testing::Values(ColumnsCase{0, 1}, ColumnsCase{100, 1}, ColumnsCase{267, 1},
                                           ColumnsCase{268, 1}, ColumnsCase{535, 1}, ColumnsCase{536, 2},
                                           ColumnsCase{803, 2}, ColumnsCase{804, 3}, ColumnsCase{1280, 4}));

struct DelayCase {
    std::int32_t delay;
    const char* text;
    DelayBand band;
};

class DelayTextTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelayTextTest, TextAndBandAtTheirEdges) {
    EXPECT_EQ(delayText(GetParam().delay), QString::fromUtf8(GetParam().text));
    // A delay of 0 has an empty text and its band is not compared, so the band in that row has no
    // meaning.
    if (GetParam().delay != 0) {
        EXPECT_EQ(delayBand(GetParam().delay), GetParam().band);
    }
}

// The bands change at 800 and at 1500. Above 65000 the number gives way to a cross, while the band
// stays slow.
INSTANTIATE_TEST_SUITE_P(
    Delays, DelayTextTest,
    ::testing::Values(DelayCase{0, "", DelayBand::fast}, DelayCase{1, "1", DelayBand::fast},
                      DelayCase{799, "799", DelayBand::fast}, DelayCase{800, "800", DelayBand::medium},
                      DelayCase{1499, "1499", DelayBand::medium}, DelayCase{1500, "1500", DelayBand::slow},
                      DelayCase{65000, "65000", DelayBand::slow}, DelayCase{65001, "×", DelayBand::slow}));

TEST(GroupSelectionSuffixTest, AGroupItemNamesItsSelectedMemberTrimmedAPlainOutboundNothing) {
    qcore::OutboundInfo item;
    item.set_type("vless");
    item.set_groupselectedtagdisplay("  Frankfurt 2 ");
    // The selected member is already set here, so it is the group flag that decides whether a
    // suffix appears.
    EXPECT_EQ(groupSelectionSuffix(item), QString());
    item.set_isgroup(true);
    EXPECT_EQ(groupSelectionSuffix(item), QStringLiteral(" (Frankfurt 2)"));
}

} // namespace
} // namespace zelno
