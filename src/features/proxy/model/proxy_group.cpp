/*
 * Presents a shared, constant core group through two light layers: an order, which maps shown rows
 * to core indexes, and a selection, which replaces single items by marked copies. Reads go through
 * item(), which applies the order first and then the selection. Sorting and selecting return new
 * ProxyGroup values and leave the old one as it was. sortedBy starts from the core's group without
 * a selection, so withSelected has to come after it.
 */
#include "features/proxy/model/proxy_group.h"

#include "features/proxy/model/outbound_comparator.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>

namespace zelno {

ProxyGroup::ProxyGroup(qcore::OutboundGroup group)
    : m_group(std::make_shared<const qcore::OutboundGroup>(std::move(group))) {}

ProxyGroup::ProxyGroup(std::shared_ptr<const qcore::OutboundGroup> group)
    : m_group(std::move(group)) {}

const qcore::OutboundInfo& ProxyGroup::item(int index) const {
    const int core = coreIndex(index);
    if (m_selection) {
        // Marked copies are keyed by core index, not by shown row, so the lookup holds whatever
        // the order is.
        if (const auto marked = m_selection->marked.find(core); marked != m_selection->marked.end())
            return marked->second;
    }
    return m_group->items(core);
}

QStringList ProxyGroup::tags() const {
    QStringList tags;
    tags.reserve(size());
    for (int i = 0; i < size(); ++i)
        tags.append(QString::fromStdString(item(i).tag()));
    return tags;
}

bool ProxyGroup::hasSameItemsAs(const ProxyGroup& other) const {
    // Also covers two values without a group, which count as the same.
    if (m_group == other.m_group)
        return true;
    if (!m_group || !other.m_group || size() != other.size())
        return false;
    // Compares in the core's order, not the shown one, so groups sorted differently can still
    // match.
    const auto& mine = m_group->items();
    const auto& theirs = other.m_group->items();
    for (int i = 0; i < size(); ++i) {
        if (mine[i].isgroup() != theirs[i].isgroup() || mine[i].tag() != theirs[i].tag())
            return false;
    }
    return true;
}

namespace {

// The order of `items` by `sort`, as indexes; items that compare equal keep the core's order, so tiles do not trade
// places from one batch of delay results to the next. Delays and traffic are read once into a compact array first: a
// group of tens of thousands of items is sorted again at every batch.
std::vector<int> orderOf(const google::protobuf::RepeatedPtrField<qcore::OutboundInfo>& items, ProxiesSort sort) {
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    if (sort == ProxiesSort::name) {
        // Each name decoded once, not at every comparison.
        std::vector<std::u16string> names;
        names.reserve(items.size());
        for (const auto& item : items)
            names.push_back(OutboundComparator::codeUnitsOf(item.tag()));
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            if (items[a].isgroup() != items[b].isgroup())
                return items[a].isgroup();
            const int byName = names[a].compare(names[b]);
            // The index as tie-breaker gives equal names a fixed order, which std::sort alone does
            // not promise.
            return byName != 0 ? byName < 0 : a < b;
        });
        return order;
    }
    // From here on, a mode other than delay is ranked by usage; sortedBy has already dealt with
    // unsorted. `plain` comes first in the comparison, and false sorts before true, so groups
    // lead.
    struct Key {
        bool plain;
        std::int64_t rank;
        int index;
    };
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const qcore::OutboundInfo& item = items[i];
        // Ascending like the comparator: untested after every delay; the largest traffic first (the complement turns
        // the order round without overflowing).
        const std::int64_t rank = sort == ProxiesSort::delay
                                      ? (item.urltestdelay() == 0 ? std::numeric_limits<std::int64_t>::max()
                                                                  : std::int64_t(item.urltestdelay()))
                                      : ~OutboundComparator::usageOf(item);
        // Delays 0, 80 and 120 rank as the maximum, 80 and 120, so the untested item goes last.
        // Usages 500 and 20 rank as -501 and -21, so 500 goes first.
        keys.push_back(Key{!item.isgroup(), rank, i});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return std::tie(a.plain, a.rank, a.index) < std::tie(b.plain, b.rank, b.index);
    });
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].index;
    return order;
}

} // namespace

ProxyGroup ProxyGroup::sortedBy(ProxiesSort sort) const {
    // An empty group has the unsorted mode, so no order is taken over from it.
    return sortedBy(sort, ProxyGroup());
}

ProxyGroup ProxyGroup::sortedBy(ProxiesSort sort, const ProxyGroup& held) const {
    if (!m_group || sort == ProxiesSort::unsorted)
        return ProxyGroup(m_group);
    ProxyGroup sorted(m_group);
    sorted.m_sort = sort;
    // Only a name order can be reused: it depends on tags and kinds alone, which hasSameItemsAs
    // compares, while delays and traffic may differ between batches. A mode of name also means
    // that `held` has an order, since both are set together here.
    if (sort == ProxiesSort::name && held.m_sort == sort && hasSameItemsAs(held))
        sorted.m_order = held.m_order;
    else
        sorted.m_order = std::make_shared<const std::vector<int>>(orderOf(m_group->items(), sort));
    return sorted;
}

std::optional<ProxyGroup> ProxyGroup::withSelected(const std::string& outboundTag) const {
    if (!m_group)
        return std::nullopt;
    // Searches in shown order, so with repeated tags the topmost row is the one marked.
    int shown = 0;
    while (shown < size() && item(shown).tag() != outboundTag)
        ++shown;
    if (shown == size())
        return std::nullopt;
    // Copies the earlier selection instead of changing it, since other groups may share it.
    // Earlier marks stay: after choosing alpha and then beta both copies are flagged, and
    // selected() returns beta.
    auto selection = m_selection ? std::make_shared<Selection>(*m_selection) : std::make_shared<Selection>();
    selection->tag = outboundTag;
    // The flag is set on the copy in the map; the core's group stays untouched.
    selection->marked.insert_or_assign(coreIndex(shown), item(shown)).first->second.set_isselected(true);
    ProxyGroup result(*this);
    result.m_selection = std::move(selection);
    return result;
}

QString textOf(const ProxyGroup& group) {
    // Has to come first, because tag() and selected() read through the group pointer.
    if (!group.hasGroup())
        return QStringLiteral("null");
    return QStringLiteral("OutboundGroup(tag: ") + QString::fromStdString(group.tag()) +
           QStringLiteral(", selected: ") + QString::fromStdString(group.selected()) + QStringLiteral(", items: ") +
           QString::number(group.size()) + u')';
}

} // namespace zelno
