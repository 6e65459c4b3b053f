/*
 * Checks that the list model turns each new ProxyGroup into the smallest fitting signals, so that
 * views keep their position and current row. A test passes groups to setGroup and then compares
 * the rows with the signals the spies have recorded. Reordered items count as a layout change,
 * changed contents as a data change and a different length as inserted or removed rows. A model
 * reset is ruled out in the tests that count signals, because it would drop a view's current row.
 */
#include "features/proxy/model/proxies_list_model.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zelno {
namespace {

// Only tag, delay and selection vary between listings; the type is fixed and the display name
// follows the tag. A reported change can thus be traced to one of those three.
qcore::OutboundGroup outboundGroupOf(const std::vector<std::pair<std::string, std::int32_t>>& items,
                                     const std::string& selected = {}) {
    qcore::OutboundGroup group;
    group.set_tag("select");
    group.set_selected(selected);
    for (const auto& [tag, delay] : items) {
        auto* item = group.add_items();
        item->set_tag(tag);
        item->set_tagdisplay(tag);
        item->set_type("vless");
        item->set_urltestdelay(delay);
    }
    return group;
}

// Reads through index() and data() as a view does, so it shows the order the model presents rather
// than the one in the group.
QStringList shownTags(const ProxiesListModel& model) {
    QStringList tags;
    for (int row = 0; row < model.rowCount(); ++row)
        tags << model.index(row).data(ProxiesListModel::TagRole).toString();
    return tags;
}

// The model has to stay the first member: the tester and the spies take its address while being
// constructed, and members are destroyed in reverse order. The tester follows the model's signals
// in every test and aborts the run when they contradict its rows.
class ProxiesListModelTest : public ::testing::Test {
protected:
    ProxiesListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};
    QSignalSpy changes{&model, &QAbstractItemModel::dataChanged};
    QSignalSpy layouts{&model, &QAbstractItemModel::layoutChanged};
    QSignalSpy inserts{&model, &QAbstractItemModel::rowsInserted};
    QSignalSpy removals{&model, &QAbstractItemModel::rowsRemoved};
};

TEST_F(ProxiesListModelTest, AReSortMovesRowsAndTheCurrentRowFollowsItsItem) {
    const ProxyGroup group(outboundGroupOf({{"c", 300}, {"a", 100}, {"b", 0}}));
    model.setGroup(group);
    // Going from no rows to three is one insertion, not a reset.
    ASSERT_EQ(inserts.size(), 1);
    // A persistent index follows a layout change only if the model remaps it. Here c moves from
    // row 0 to row 2, and the index has to go with it.
    const QPersistentModelIndex current = model.index(0);
    model.setGroup(group.sortedBy(ProxiesSort::name));

    EXPECT_EQ(shownTags(model), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(layouts.size(), 1);
    EXPECT_EQ(current.row(), 2);
    EXPECT_EQ(current.data(ProxiesListModel::TagRole).toString(), QStringLiteral("c"));
    EXPECT_EQ(resets.size(), 0);
}

// A batch of delay results is a new listing of the same items: in delay order the rows move, and a current row follows
// its item; a listing whose core order changed (a restarted core) is matched by tags.
TEST_F(ProxiesListModelTest, ANewListingOfTheSameItemsMovesRowsToTheirNewPlaces) {
    // With all delays 0 the rows keep the core's order, so row 1 is b.
    model.setGroup(ProxyGroup(outboundGroupOf({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}})).sortedBy(ProxiesSort::delay));
    const QPersistentModelIndex current = model.index(1);
    // The order becomes d (100), b (300), then a and c untested. The item b ends on row 1 again,
    // so a correct index shows no movement although the rows around it have changed places.
    model.setGroup(
        ProxyGroup(outboundGroupOf({{"a", 0}, {"b", 300}, {"c", 0}, {"d", 100}})).sortedBy(ProxiesSort::delay));
    EXPECT_EQ(shownTags(model), (QStringList{"d", "b", "a", "c"}));
    EXPECT_EQ(model.index(0).data(ProxiesListModel::DelayRole).toInt(), 100);
    EXPECT_EQ(current.data(ProxiesListModel::TagRole).toString(), QStringLiteral("b"));
    EXPECT_EQ(current.row(), 1);

    // Only the core's order differs now. Tied a and c swap, since ties follow the core, while d
    // and b keep their places by delay.
    model.setGroup(
        ProxyGroup(outboundGroupOf({{"c", 0}, {"b", 300}, {"d", 100}, {"a", 0}})).sortedBy(ProxiesSort::delay));
    EXPECT_EQ(shownTags(model), (QStringList{"d", "b", "c", "a"}));
    EXPECT_EQ(current.data(ProxiesListModel::TagRole).toString(), QStringLiteral("b"));
    // One layout change for each of the two later listings. No data change is sent beside it,
    // although the first of them also brought new delays.
    EXPECT_EQ(layouts.size(), 2);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(ProxiesListModelTest, NewDelaysAndANewSelectionChangeOnlyTheRowsConcerned) {
    model.setGroup(ProxyGroup(outboundGroupOf({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, "a")));
    model.setGroup(ProxyGroup(outboundGroupOf({{"a", 0}, {"b", 120}, {"c", 80}, {"d", 0}}, "a")));
    // Two neighbouring rows changed, b and c, and they are reported as one range from row 1 to row
    // 2.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), 2);
    // The roles are named and leave the size out, or the grid would lay out every row again.
    const auto roles = changes[0][2].value<QList<int>>();
    EXPECT_TRUE(roles.contains(ProxiesListModel::DelayRole));
    EXPECT_FALSE(roles.contains(Qt::SizeHintRole));
    EXPECT_EQ(model.index(2).data(ProxiesListModel::DelayRole).toInt(), 80);

    model.setGroup(ProxyGroup(outboundGroupOf({{"a", 0}, {"b", 120}, {"c", 80}, {"d", 0}}, "d")));
    ASSERT_EQ(changes.size(), 2);
    // The selection moves from a to d, which touches rows 0 and 3. The single range between them
    // also takes in the unchanged rows 1 and 2.
    EXPECT_EQ(changes[1][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changes[1][1].value<QModelIndex>().row(), 3);
    EXPECT_FALSE(model.index(0).data(ProxiesListModel::SelectedRole).toBool());
    EXPECT_TRUE(model.index(3).data(ProxiesListModel::SelectedRole).toBool());
    EXPECT_EQ(layouts.size(), 0);
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(ProxiesListModelTest, OnlyTheTileWhoseTagIsTheGroupsSelectionLooksSelected) {
    auto group = outboundGroupOf({{"a", 0}, {"b", 0}}, "b");
    // Sets the item's own flag on a while the group names b. Old flags survive a later selection
    // in ProxyGroup, so a model that read them would show two selected tiles.
    group.mutable_items(0)->set_isselected(true);
    model.setGroup(ProxyGroup(group));
    EXPECT_FALSE(model.index(0).data(ProxiesListModel::SelectedRole).toBool());
    EXPECT_TRUE(model.index(1).data(ProxiesListModel::SelectedRole).toBool());
}

TEST_F(ProxiesListModelTest, ALongerOrShorterGroupInsertsOrRemovesRowsAtTheEnd) {
    model.setGroup(ProxyGroup(outboundGroupOf({{"a", 0}, {"b", 0}})));
    // Row 0 keeps a, row 1 changes from b to x, and rows 2 and 3 are added. Rows are matched by
    // position here, so b is not reported as removed.
    model.setGroup(ProxyGroup(outboundGroupOf({{"a", 0}, {"x", 0}, {"y", 0}, {"z", 0}})));
    EXPECT_EQ(shownTags(model), (QStringList{"a", "x", "y", "z"}));
    ASSERT_EQ(inserts.size(), 2);
    EXPECT_EQ(inserts[1][1].toInt(), 2);
    EXPECT_EQ(inserts[1][2].toInt(), 3);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);

    // An empty group removes both the old and the added rows in one step. The default ProxyGroup
    // set after it has no rows either, and nothing is reset.
    model.setGroup(ProxyGroup(outboundGroupOf({})));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(removals.size(), 1);
    model.setGroup(ProxyGroup());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.size(), 0);
}

} // namespace
} // namespace zelno
