/*
 * Pins down how proxies are ordered and how a ProxyGroup presents a sorted view of the core's
 * items. The comparator is checked first, by pairs and then by the laws a sort needs, and
 * afterwards serves as the reference for ProxyGroup::sortedBy. That method may use faster paths of
 * its own, so its results are compared with the comparator's verdict rather than with its code.
 * The remaining tests cover reuse of an earlier order, selection without copying the items, and
 * the text form.
 */
#include "features/proxy/model/outbound_comparator.h"
#include "features/proxy/model/proxy_group.h"

#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>
#include <limits>

namespace zelno {
namespace {

// An aggregate, so the tables can stop after the last field that matters: {"p", 10} is an
// untouched non-group with delay 10 and no traffic. The field order is part of every braced row
// below.
struct Item {
    std::string tag;
    std::int32_t delay = 0;
    bool group = false;
    std::int64_t upload = 0;
    std::int64_t download = 0;
};

qcore::OutboundInfo outbound(const Item& item) {
    qcore::OutboundInfo info;
    info.set_tag(item.tag);
    info.set_urltestdelay(item.delay);
    info.set_isgroup(item.group);
    info.set_upload(item.upload);
    info.set_download(item.download);
    return info;
}

// Says where the first item of a row belongs relative to the second; equal means that neither goes
// before the other.
enum class Order { before, after, equal };

struct ComparatorCase {
    const char* name;
    ProxiesSort sort;
    Item first;
    Item second;
    Order order;
};

void PrintTo(const ComparatorCase& row, std::ostream* out) {
    *out << row.name;
}

class ComparatorTest : public testing::TestWithParam<ComparatorCase> {};

TEST_P(ComparatorTest, OrdersThePairBothWays) {
    const auto& row = GetParam();
    const OutboundComparator before(row.sort);
    const auto a = outbound(row.first);
    const auto b = outbound(row.second);
    // Both directions are needed: equal demands false twice, which a single call could not tell
    // from after. The third check rejects a comparator that puts an item before itself, as one
    // built on <= would.
    EXPECT_EQ(before(a, b), row.order == Order::before);
    EXPECT_EQ(before(b, a), row.order == Order::after);
    EXPECT_FALSE(before(a, a));
}

// The largest signed 64-bit count. Adding two of them does not fit the type, which the huge usage
// row relies on.
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

// Each row gives the mode, two items and the expected order. Names compare by character, so "node
// 10" precedes "node 9" because 1 is below 9. The two flags share their first code unit, D83C, and
// differ in the second, DDE9 for the German one against DDE6, so Frankfurt comes after Vienna. In
// the usage rows 1 + 100 = 101 beats 50 + 50 = 100, while 60 + 40 and 100 + 0 tie. In the overflow
// row a wrapped sum of kMax + kMax would be negative and lose.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ComparatorTest,
    testing::Values(
        // Groups come first in every mode but unsorted, whatever else they carry.
        ComparatorCase{"GroupFirstByName", ProxiesSort::name, {"zz", 0, true}, {"aa"}, Order::before},
        ComparatorCase{"GroupFirstByDelay", ProxiesSort::delay, {"g", 0, true}, {"p", 10}, Order::before},
        ComparatorCase{"GroupFirstByUsage", ProxiesSort::usage, {"g", 0, true}, {"p", 0, false, 9, 9}, Order::before},
        ComparatorCase{"TwoGroupsByTheirDelay", ProxiesSort::delay, {"g", 300, true}, {"h", 20, true}, Order::after},
        ComparatorCase{"UnsortedKeepsEverything", ProxiesSort::unsorted, {"g", 0, true}, {"a", 5}, Order::equal},
        // Names by UTF-16 code units: upper case before lower case, a prefix before its extensions.
        ComparatorCase{"UpperBeforeLower", ProxiesSort::name, {"Zeta"}, {"alpha"}, Order::before},
        ComparatorCase{"PrefixFirst", ProxiesSort::name, {"node"}, {"node 2"}, Order::before},
        ComparatorCase{"SameName", ProxiesSort::name, {"same", 10}, {"same", 20}, Order::equal},
        ComparatorCase{"DigitsAsCharacters", ProxiesSort::name, {"node 10"}, {"node 9"}, Order::before},
        // U+1F600 is D83D DE00 in UTF-16, below U+FF21, though its UTF-8 bytes sort after.
        ComparatorCase{
            "SurrogatesBeforeHighBmp", ProxiesSort::name, {"\xF0\x9F\x98\x80"}, {"\xEF\xBC\xA1"}, Order::before},
        ComparatorCase{"FlagsByCodeUnits", ProxiesSort::name, {"🇩🇪 Frankfurt"}, {"🇦🇹 Vienna"}, Order::after},
        // Delays ascending, untested (0) last.
        ComparatorCase{"LowerDelayFirst", ProxiesSort::delay, {"a", 80}, {"b", 120}, Order::before},
        ComparatorCase{"UntestedLast", ProxiesSort::delay, {"a", 0}, {"b", 65001}, Order::after},
        ComparatorCase{"BothUntested", ProxiesSort::delay, {"a", 0}, {"b", 0}, Order::equal},
        ComparatorCase{"SameDelay", ProxiesSort::delay, {"a", 80}, {"b", 80}, Order::equal},
        ComparatorCase{"OneMillisecondBeforeUntested", ProxiesSort::delay, {"a", 1}, {"b", 0}, Order::before},
        // Usage descending by upload plus download.
        ComparatorCase{
            "MoreUsageFirst", ProxiesSort::usage, {"a", 0, false, 1, 100}, {"b", 0, false, 50, 50}, Order::before},
        ComparatorCase{
            "EqualUsage", ProxiesSort::usage, {"a", 0, false, 60, 40}, {"b", 0, false, 100, 0}, Order::equal},
        ComparatorCase{"HugeCountsDoNotOverflow",
                       ProxiesSort::usage,
                       {"a", 0, false, kMax, kMax},
                       {"b", 0, false, kMax - 1, 0},
                       Order::before}),
    [](const auto& info) { return std::string(info.param.name); });

// The three laws std::sort relies on, checked over a mixed set of items for every mode.
TEST(ComparatorOrderingTest, IsAStrictWeakOrderingInEveryMode) {
    std::vector<qcore::OutboundInfo> items;
    // The fixed seed draws the same items on each run, so a failure can be repeated.
    QRandomGenerator random(17);
    const std::vector<std::string> tags{"a", "B", "b", "node 1", "node 10", "\xF0\x9F\x98\x80", "\xEF\xBC\xA1", ""};
    // The pools are small on purpose of the check: 36 items from 8 tags, 3 delays and 3 values for
    // each count give many ties, without which the law about equivalent items would hardly be
    // tried. The triple loop visits 36 * 36 * 36 = 46656 combinations per mode.
    for (int i = 0; i < 36; ++i) {
        // Values in a braced list are evaluated left to right, so the draws land in the same
        // fields with any compiler. The delays are 0, 100 or 200, which includes untested items.
        items.push_back(outbound({tags[random.bounded(static_cast<int>(tags.size()))],
                                  static_cast<std::int32_t>(random.bounded(3) * 100), random.bounded(4) == 0,
                                  random.bounded(3), random.bounded(3)}));
    }
    for (const ProxiesSort sort : allProxiesSorts) {
        const OutboundComparator less(sort);
        // Equivalent means that neither item goes before the other. It need not mean equal: two
        // items of one name with different delays are equivalent in name order.
        const auto equivalent = [&](const auto& x, const auto& y) { return !less(x, y) && !less(y, x); };
        for (const auto& a : items) {
            ASSERT_FALSE(less(a, a)) << nameOf(sort).toStdString();
            for (const auto& b : items) {
                ASSERT_FALSE(less(a, b) && less(b, a)) << nameOf(sort).toStdString();
                for (const auto& c : items) {
                    if (less(a, b) && less(b, c)) {
                        ASSERT_TRUE(less(a, c)) << nameOf(sort).toStdString();
                    }
                    // Equivalence has to carry over from a, b and b, c to a, c. A comparator can
                    // pass the two earlier checks and still break this one, and std::sort would
                    // then have undefined behaviour.
                    if (equivalent(a, b) && equivalent(b, c)) {
                        ASSERT_TRUE(equivalent(a, c)) << nameOf(sort).toStdString();
                    }
                }
            }
        }
    }
}

// Builds a group tagged "select" whose selection is its first item. The list must not be empty,
// because the first element is read without a check.
ProxyGroup groupOf(std::initializer_list<Item> items) {
    qcore::OutboundGroup group;
    group.set_tag("select");
    group.set_selected(items.begin()->tag);
    for (const auto& item : items)
        *group.add_items() = outbound(item);
    return ProxyGroup(std::move(group));
}

TEST(ProxyGroupTest, DelaySortPutsTestedItemsAscendingAndUntestedLast) {
    const auto group = groupOf({{"zero", 0}, {"slow", 120}, {"none", 0}, {"fast", 80}});
    const auto sorted = group.sortedBy(ProxiesSort::delay);
    const QStringList tags = sorted.tags();
    EXPECT_EQ(tags.mid(0, 2), (QStringList{QStringLiteral("fast"), QStringLiteral("slow")}));
    // Compared as a set, so this test says nothing about the order of the two untested items. The
    // test on ties below covers that.
    EXPECT_EQ(QSet<QString>(tags.begin() + 2, tags.end()),
              (QSet<QString>{QStringLiteral("zero"), QStringLiteral("none")}));
    // The items themselves are shared, in the core's order underneath.
    EXPECT_EQ(&sorted.group(), &group.group());
    // Sorting returns another view and leaves the one it was called on in the core's order.
    EXPECT_EQ(group.tags(), (QStringList{"zero", "slow", "none", "fast"}));
    // The unsorted mode gives a group equal to the one it started from, not merely one with the
    // same tags.
    EXPECT_EQ(group.sortedBy(ProxiesSort::unsorted), group);
}

TEST(ProxyGroupTest, UsageAndNameSortsWithGroupsFirst) {
    const auto group = groupOf({{"b", 0, false, 5, 5}, {"Group", 0, true}, {"a", 0, false, 0, 100}, {"C"}});
    // Totals are 0 + 100 = 100 for a, 5 + 5 = 10 for b and 0 for C. The group leads although its
    // total is 0 as well.
    EXPECT_EQ(group.sortedBy(ProxiesSort::usage).tags(), (QStringList{"Group", "a", "b", "C"}));
    // Upper case C (0x43) is below a (0x61), so it precedes both lower case names.
    EXPECT_EQ(group.sortedBy(ProxiesSort::name).tags(), (QStringList{"Group", "C", "a", "b"}));
}

// The name sort decodes each name once; its order is the comparator's, surrogate pairs and ill-formed bytes too.
TEST(ProxyGroupTest, NameSortOrdersLikeTheComparator) {
    // The names mix well-formed text with stray bytes, a truncated sequence and an encoded lone
    // surrogate. Several of them may decode to the same or nearly the same text, which is where a
    // separate decoding step could drift from the comparator.
    const auto group = groupOf({{"\xEF\xBC\xA1"},
                                {"\xF0\x9F\x98\x80"},
                                {"\xF0\x9F\x98\x81", 0, true},
                                {"a\xC3("},
                                {"a\xEF\xBF\xBD"},
                                {"a\xFF"},
                                {"a"},
                                {"ab"},
                                {""},
                                {"\xED\xA0\x80"},
                                {"Group", 0, true},
                                {"\xE2\x82"}});
    std::vector<qcore::OutboundInfo> expected(group.group().items().begin(), group.group().items().end());
    // The reference order: a plain copy of the items sorted with the comparator itself.
    std::stable_sort(expected.begin(), expected.end(), OutboundComparator(ProxiesSort::name));
    const ProxyGroup sorted = group.sortedBy(ProxiesSort::name);
    ASSERT_EQ(sorted.size(), int(expected.size()));
    for (int i = 0; i < sorted.size(); ++i) {
        const OutboundComparator less(ProxiesSort::name);
        // Asks only that neither item goes before the other. Comparing tags instead would fail for
        // two different byte strings that rank the same.
        EXPECT_FALSE(less(sorted.item(i), expected[i]) || less(expected[i], sorted.item(i))) << i;
    }
    // The two groups take places 0 and 1, with G (0x47) below the emoji's first code unit D83D.
    // The empty name opens the plain items, since it is a prefix of every other name.
    EXPECT_EQ(sorted.item(0).tag(), "Group");
    EXPECT_EQ(sorted.item(2).tag(), "");
    // By code units a surrogate pair sorts before U+FF21, and a lone byte counts as U+FFFD.
    EXPECT_EQ(sorted.item(8).tag(), "\xF0\x9F\x98\x80");
    // Place 8 falls after 2 groups, the empty name and the 5 names starting with a. U+FF21 comes
    // next because D83D is below FF21, and it still precedes names that begin with U+FFFD.
    EXPECT_EQ(sorted.item(9).tag(), "\xEF\xBC\xA1");
    EXPECT_EQ(sorted.item(11).tag(), "\xE2\x82");
}

// Delays and traffic are sorted from a compact copy; the order is the comparator's, extreme and negative counts too,
// and items that compare equal keep the core's order, so tiles do not trade places between two batches of results.
TEST(ProxyGroupTest, EverySortOrdersLikeTheComparatorAndTiesKeepTheCoreOrder) {
    qcore::OutboundGroup group;
    QRandomGenerator random(29);
    const std::vector<std::string> tags{"a", "B", "b", "\xF0\x9F\x98\x80", "\xEF\xBC\xA1", ""};
    // The two extremes make both overflow directions occur: kMax + kMax is too large and twice the
    // minimum too small for 64 bits. A sort key that wraps or saturates differently from the
    // comparator would show up here.
    const std::vector<std::int64_t> counts{0, 1, 7, -5, kMax, std::numeric_limits<std::int64_t>::min()};
    // The value 80 is listed twice so that it is drawn more often and produces ties. The -1 checks
    // that a negative delay is ranked the same way by the sort and by the comparator.
    const std::vector<std::int32_t> delays{0, 1, 80, 80, 65001, -1};
    for (int i = 0; i < 200; ++i) {
        *group.add_items() = outbound(
            {tags[random.bounded(int(tags.size()))], delays[random.bounded(int(delays.size()))], random.bounded(5) == 0,
             counts[random.bounded(int(counts.size()))], counts[random.bounded(int(counts.size()))]});
    }
    const ProxyGroup core{std::move(group)};
    for (const ProxiesSort sort : allProxiesSorts) {
        const OutboundComparator less(sort);
        const ProxyGroup sorted = core.sortedBy(sort);
        ASSERT_EQ(sorted.size(), core.size());
        for (int i = 1; i < sorted.size(); ++i) {
            // Looking at neighbours is enough: the comparator is a strict weak ordering, so a list
            // with no neighbours out of order has no pair out of order.
            ASSERT_FALSE(less(sorted.item(i), sorted.item(i - 1))) << nameOf(sort).toStdString() << ' ' << i;
            // If neither neighbour goes before the other they tie, and the one the core listed
            // earlier must stay in front. In unsorted mode everything ties, so this demands the
            // core's order throughout.
            if (!less(sorted.item(i - 1), sorted.item(i)))
                ASSERT_LT(sorted.coreIndex(i - 1), sorted.coreIndex(i)) << nameOf(sort).toStdString() << ' ' << i;
        }
    }
}

// A batch of delay results is the same items again: a name order is taken over, a delay order made anew.
TEST(ProxyGroupTest, TheSameItemsAgainKeepTheNameOrderOfTheHeldGroup) {
    const auto first = groupOf({{"c", 0}, {"a", 0}, {"b", 0}});
    const auto byName = first.sortedBy(ProxiesSort::name);
    const auto results = groupOf({{"c", 300}, {"a", 100}, {"b", 0}});
    // The delays differ (0, 0, 0 against 300, 100, 0) and the items still count as the same.
    // Delays are therefore no part of this comparison.
    ASSERT_TRUE(results.hasSameItemsAs(first));
    // The second argument is an already sorted group whose order may be taken over. Only the order
    // comes from it: the delay of 100 checked below belongs to the new listing, not to the held
    // one.
    const auto again = results.sortedBy(ProxiesSort::name, byName);
    EXPECT_EQ(again.tags(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(again.item(0).urltestdelay(), 100);
    // The held delay order is of no use here, since all its delays were 0. Fresh values give a
    // (100), c (300) and then b, still untested.
    EXPECT_EQ(results.sortedBy(ProxiesSort::delay, first.sortedBy(ProxiesSort::delay)).tags(),
              (QStringList{"a", "c", "b"}));

    // Another tag, another kind or another length is not the same items.
    EXPECT_FALSE(groupOf({{"c"}, {"a"}, {"d"}}).hasSameItemsAs(first));
    // The tags match here and only the kind of a differs. A kind matters because groups are placed
    // before plain items, so an old name order would be wrong.
    EXPECT_FALSE(groupOf({{"c"}, {"a", 0, true}, {"b"}}).hasSameItemsAs(first));
    EXPECT_FALSE(groupOf({{"c"}, {"a"}}).hasSameItemsAs(first));
    EXPECT_FALSE(ProxyGroup().hasSameItemsAs(first));
    // A held group with other items must be ignored; the names are sorted from scratch into x, y,
    // z.
    EXPECT_EQ(groupOf({{"z"}, {"y"}, {"x"}}).sortedBy(ProxiesSort::name, byName).tags(), (QStringList{"x", "y", "z"}));
}

TEST(ProxyGroupTest, SelectingMarksTheItemAndTheGroupAndKeepsTheOrderAndOldFlags) {
    // The view is in delay order: beta 100, gamma 200, alpha 300. The selection is alpha, because
    // groupOf picks the first item listed.
    const auto group = groupOf({{"alpha", 300}, {"beta", 100}, {"gamma", 200}}).sortedBy(ProxiesSort::delay);
    // The result is a new view with its own selection, and it converts to false when the tag is
    // not found. The source keeps its state, so callers have to use what is returned.
    const auto selected = group.withSelected("gamma");
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->selected(), "gamma");
    // Selecting moves nothing, so gamma stays at place 1 and is looked up there below.
    EXPECT_EQ(selected->tags(), (QStringList{"beta", "gamma", "alpha"}));
    EXPECT_TRUE(selected->item(1).isselected());
    EXPECT_FALSE(selected->item(0).isselected());
    // Equality takes the selection into account. Two views over the same items differ once their
    // selections do.
    EXPECT_NE(*selected, group);
    // The items are still the core's, not a copy.
    EXPECT_EQ(&selected->group(), &group.group());
    EXPECT_EQ(&selected->item(0), &group.item(0));
    // A second selection marks its item too; the first keeps its flag.
    const auto again = selected->withSelected("alpha");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->selected(), "alpha");
    EXPECT_TRUE(again->item(2).isselected());
    // Flags pile up over repeated selections, so isselected() on an item does not tell which one
    // is current. selected() on the group does.
    EXPECT_TRUE(again->item(1).isselected());
    EXPECT_EQ(selected->selected(), "gamma");
    // The shared original is untouched.
    EXPECT_EQ(group.selected(), "alpha");
    EXPECT_FALSE(group.item(1).isselected());
    // A tag that is not in the group, or a group that holds nothing, gives no result instead of a
    // view with a dangling selection.
    EXPECT_FALSE(group.withSelected("delta"));
    EXPECT_FALSE(ProxyGroup().withSelected("alpha"));
}

// Only the tag, selection and number of items appear, not the items themselves. A default
// ProxyGroup has no group behind it and reads null, which differs from a group with zero items.
TEST(ProxyGroupTest, TextForm) {
    EXPECT_EQ(textOf(groupOf({{"alpha"}, {"beta"}})),
              QStringLiteral("OutboundGroup(tag: select, selected: alpha, items: 2)"));
    EXPECT_EQ(textOf(ProxyGroup()), QStringLiteral("null"));
}

} // namespace
} // namespace zelno
