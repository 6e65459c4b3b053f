/*
 * Feeds a view from a ProxyGroup and turns each new group into the smallest fitting kind of row
 * change. setGroup tries the cheap case first, the same core items, which are replaced in place or
 * moved by core index; then the same tags in another order, moved by tag; anything else resizes at
 * the end and reports changed rows. Outside setGroup, m_rows equals the size of m_group and m_tail
 * is empty; during a resize they differ on purpose, so that rowCount and data agree with what the
 * view has been told.
 */
#include "features/proxy/model/proxies_list_model.h"

#include "features/proxy/model/proxy_tile_format.h"

#include <unordered_map>

namespace zelno {

namespace {

// Whether two items look the same on a tile.
bool showsSame(const qcore::OutboundInfo& a, const qcore::OutboundInfo& b) {
    // Traffic counts only as present or absent, as CarriedTrafficRole reports it, so a growing
    // download does not repaint a tile. An item field that data() newly exposes has to be compared
    // here too, or its changes go unreported. Selection is left to markChanged.
    return a.urltestdelay() == b.urltestdelay() && (a.download() > 0) == (b.download() > 0) && a.tag() == b.tag() &&
           a.tagdisplay() == b.tagdisplay() && a.type() == b.type() && a.isgroup() == b.isgroup() &&
           a.groupselectedtagdisplay() == b.groupselectedtagdisplay() &&
           a.ipinfo().country_code() == b.ipinfo().country_code() && a.ipinfo().org() == b.ipinfo().org();
}

} // namespace

ProxiesListModel::ProxiesListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int ProxiesListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : m_rows;
}

const ProxyGroup& ProxiesListModel::groupAt(int row) const {
    return row < m_group.size() || !m_tail ? m_group : *m_tail;
}

bool ProxiesListModel::isSelected(int row) const {
    const ProxyGroup& group = groupAt(row);
    // Selection goes by tag, not by the item's own flag, so rows with a repeated tag are selected
    // together.
    return group.item(row).tag() == group.selected();
}

QVariant ProxiesListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const qcore::OutboundInfo& item = groupAt(index.row()).item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(item.tagdisplay());
    case Qt::AccessibleTextRole:
        return QString::fromStdString(item.tagdisplay()) + u' ' + delayText(item.urltestdelay());
    case TagRole:
        return QString::fromStdString(item.tag());
    case TypeRole:
        return QString::fromStdString(item.type());
    case GroupSuffixRole:
        return groupSelectionSuffix(item);
    case DelayRole:
        return item.urltestdelay();
    case SelectedRole:
        return isSelected(index.row());
    case CarriedTrafficRole:
        return item.download() > 0;
    case CountryCodeRole:
        return QString::fromStdString(item.ipinfo().country_code());
    case OrganisationRole:
        return QString::fromStdString(item.ipinfo().org());
    default:
        return {};
    }
}

void ProxiesListModel::setGroup(const ProxyGroup& group) {
    // Equality compares shared pointers, not contents, so it costs nothing for long lists; a group
    // with equal contents but newly made passes on to the checks below.
    if (group == m_group)
        return;
    // The same items again, as with every batch of delay results: rows follow their place in the core's order, without
    // looking tags up.
    if (group.size() == m_rows && group.size() > 0 && group.hasSameItemsAs(m_group)) {
        if (isSameOrder(group))
            replaceInPlace(group);
        else
            moveByCoreOrder(group);
        return;
    }
    // A layout change repaints every shown row by itself.
    if (reorders(group)) {
        moveTo(group);
        return;
    }
    // Holds the old items for the comparison after resize has replaced m_group; the copy shares
    // them.
    const ProxyGroup previous = m_group;
    resize(group);
    markChanged(previous);
}

// The same tags in another order.
bool ProxiesListModel::reorders(const ProxyGroup& next) const {
    if (next.size() != m_group.size() || next.size() == 0)
        return false;
    bool sameOrder = true;
    std::unordered_map<std::string, int> counts;
    counts.reserve(next.size());
    for (int row = 0; row < next.size(); ++row) {
        // Counts the old tags; the loop below takes the new ones away. With equal sizes, no count
        // below zero means the same tags equally often: a, a, b against a, b, b takes b to -1.
        ++counts[m_group.item(row).tag()];
        sameOrder = sameOrder && m_group.item(row).tag() == next.item(row).tag();
    }
    // Nothing has to move, so setGroup goes on to compare the rows in place.
    if (sameOrder)
        return false;
    for (int row = 0; row < next.size(); ++row) {
        if (--counts[next.item(row).tag()] < 0)
            return false;
    }
    return true;
}

bool ProxiesListModel::isSameOrder(const ProxyGroup& next) const {
    for (int row = 0; row < next.size(); ++row) {
        // Equal core indexes mean the same item only because setGroup has checked hasSameItemsAs
        // first.
        if (next.coreIndex(row) != m_group.coreIndex(row))
            return false;
    }
    return true;
}

void ProxiesListModel::replaceInPlace(const ProxyGroup& next) {
    const ProxyGroup previous = m_group;
    m_group = next;
    markChanged(previous);
}

void ProxiesListModel::moveByCoreOrder(const ProxyGroup& next) {
    // Inverts the new order, then looks up each old row's item in it. With old order 0, 1, 2 and
    // new order 1, 2, 0, rowOfCoreIndex is 2, 0, 1, so the first row moves to the end.
    std::vector<int> rowOfCoreIndex(next.size());
    for (int row = 0; row < next.size(); ++row)
        rowOfCoreIndex[next.coreIndex(row)] = row;
    std::vector<int> target(m_group.size());
    for (int row = 0; row < m_group.size(); ++row)
        target[row] = rowOfCoreIndex[m_group.coreIndex(row)];
    moveRows(next, target);
}

void ProxiesListModel::moveTo(const ProxyGroup& next) {
    // Where each tag stands now; repeated tags keep their relative order.
    std::unordered_map<std::string, std::vector<int>> rowsOf;
    rowsOf.reserve(next.size());
    // Filled from the last row backwards, so back() is the first free row of a tag: x, y, x stores
    // 2, 0 for x, and the first old x takes row 0.
    for (int row = next.size() - 1; row >= 0; --row)
        rowsOf[next.item(row).tag()].push_back(row);
    std::vector<int> target(m_group.size());
    for (int row = 0; row < m_group.size(); ++row) {
        auto& rows = rowsOf[m_group.item(row).tag()];
        // Never empty here, since reorders() has found each tag equally often in both groups.
        target[row] = rows.back();
        rows.pop_back();
    }
    moveRows(next, target);
}

void ProxiesListModel::moveRows(const ProxyGroup& next, const std::vector<int>& targetOfRow) {
    // The order matters: views may create persistent indexes in answer to this signal, so the list
    // is read after it, and the indexes are remapped before layoutChanged lets views use them
    // again.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(targetOfRow[index.row()], index.column()));
    m_group = next;
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Rows that stay keep showing the old items until the rows are inserted or removed; then they change.
void ProxiesListModel::resize(const ProxyGroup& next) {
    const int newSize = next.size();
    if (newSize > m_rows) {
        // The last row is inclusive: growing from 3 to 5 inserts rows 3 to 4. m_tail must be set
        // before endInsertRows, as views may ask for the new rows at once.
        beginInsertRows({}, m_rows, newSize - 1);
        m_tail = next;
        m_rows = newSize;
        endInsertRows();
        m_tail.reset();
    } else if (newSize < m_rows) {
        beginRemoveRows({}, newSize, m_rows - 1);
        // Only the count shrinks here; m_group stays the old one until the removal has been
        // announced, so the remaining rows do not change unannounced.
        m_rows = newSize;
        endRemoveRows();
    }
    m_group = next;
}

// Tells the view which rows now show something else than `previous` did at the same place.
void ProxiesListModel::markChanged(const ProxyGroup& previous) {
    // Rows past the common part were already announced as inserted or removed.
    const int common = std::min(previous.size(), m_group.size());
    int first = -1;
    int last = -1;
    for (int row = 0; row < common; ++row) {
        const qcore::OutboundInfo& was = previous.item(row);
        const qcore::OutboundInfo& now = m_group.item(row);
        const bool sameSelection = (was.tag() == previous.selected()) == isSelected(row);
        // The same address means the same shared item, which saves comparing its fields;
        // `previous` keeps the old items alive, so an address cannot have been reused.
        if (sameSelection && (&was == &now || showsSame(was, now)))
            continue;
        if (first < 0)
            first = row;
        last = row;
    }
    // Named, so the view repaints the rows without laying out every row again: a tile's size never changes.
    static const QList<int> shownRoles{
        Qt::DisplayRole, Qt::AccessibleTextRole, TagRole,         TypeRole,        GroupSuffixRole, DelayRole,
        SelectedRole,    CarriedTrafficRole,     CountryCodeRole, OrganisationRole};
    // One range covers all changes: if rows 2 and 7 changed, rows 2 to 7 are reported.
    if (first >= 0)
        emit dataChanged(index(first), index(last), shownRoles);
}

} // namespace zelno

#include "moc_proxies_list_model.cpp"
