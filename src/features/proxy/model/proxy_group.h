#pragma once

#include "features/proxy/model/proxies_sort.h"
#include "qcore.pb.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelno {

// An outbound group as the proxies page shows it, or no group. The group itself is shared and never changed once
// made, and a sorted group is the same items in another order, so a group of thousands of outbounds passes from the
// stream to the state and the view without being copied.
class ProxyGroup final {
public:
    ProxyGroup() = default;
    explicit ProxyGroup(qcore::OutboundGroup group);
    explicit ProxyGroup(std::shared_ptr<const qcore::OutboundGroup> group);

    bool hasGroup() const { return static_cast<bool>(m_group); }
    // As the core sent it; only when there is a group.
    const qcore::OutboundGroup& group() const { return *m_group; }
    const std::string& tag() const { return m_group->tag(); }
    const std::string& selected() const { return m_selection ? m_selection->tag : m_group->selected(); }

    // The items in the order shown.
    int size() const { return m_group ? m_group->items_size() : 0; }
    const qcore::OutboundInfo& item(int index) const;
    // Where the item shown at `index` stands in the core's order.
    int coreIndex(int index) const { return m_order ? (*m_order)[index] : index; }
    QStringList tags() const;

    // The same items in the order of `sort`; unsorted keeps the core's order. Items that compare equal keep the core's
    // order. With `held`, the group shown before, its name order is taken over when the core sent the same items in the
    // same order again, as it does for every batch of delay results.
    ProxyGroup sortedBy(ProxiesSort sort) const;
    ProxyGroup sortedBy(ProxiesSort sort, const ProxyGroup& held) const;
    // Whether both groups hold items with the same tags and kinds in the same core order (their delays, selections
    // and traffic may differ).
    bool hasSameItemsAs(const ProxyGroup& other) const;
    // The group with the first shown item tagged `outboundTag` selected (the others keep their flags), in the same
    // order; none when no item has that tag. The group itself is still the core's: only the marked items are copied.
    std::optional<ProxyGroup> withSelected(const std::string& outboundTag) const;

    // The same group in the same order with the same selection.
    friend bool operator==(const ProxyGroup& a, const ProxyGroup& b) {
        return a.m_group == b.m_group && a.m_order == b.m_order && a.m_selection == b.m_selection;
    }

private:
    // A selection made before the core's next listing shows it: the selected tag, and the items marked selected since,
    // by their place in the core's order.
    struct Selection {
        std::string tag;
        std::map<int, qcore::OutboundInfo> marked;
    };

    std::shared_ptr<const qcore::OutboundGroup> m_group;
    // Indexes into the group's items; none: the group's own order.
    std::shared_ptr<const std::vector<int>> m_order;
    ProxiesSort m_sort = ProxiesSort::unsorted;
    std::shared_ptr<const Selection> m_selection;
};

// "OutboundGroup(tag: select, selected: alpha, items: 3)", or "null" without a group.
QString textOf(const ProxyGroup& group);

} // namespace zelno
