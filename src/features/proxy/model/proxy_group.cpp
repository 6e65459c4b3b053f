#include "features/proxy/model/proxy_group.h"

#include "features/proxy/model/outbound_comparator.h"

#include <algorithm>
#include <numeric>

namespace zelno {

ProxyGroup::ProxyGroup(qcore::OutboundGroup group)
    : m_group(std::make_shared<const qcore::OutboundGroup>(std::move(group))) {}

ProxyGroup::ProxyGroup(std::shared_ptr<const qcore::OutboundGroup> group)
    : m_group(std::move(group)) {}

const qcore::OutboundInfo& ProxyGroup::item(int index) const {
    return m_group->items(m_order ? (*m_order)[index] : index);
}

QStringList ProxyGroup::tags() const {
    QStringList tags;
    tags.reserve(size());
    for (int i = 0; i < size(); ++i)
        tags.append(QString::fromStdString(item(i).tag()));
    return tags;
}

ProxyGroup ProxyGroup::sortedBy(ProxiesSort sort) const {
    if (!m_group || sort == ProxiesSort::unsorted)
        return ProxyGroup(m_group);
    auto order = std::make_shared<std::vector<int>>(m_group->items_size());
    std::iota(order->begin(), order->end(), 0);
    const auto& items = m_group->items();
    if (sort == ProxiesSort::name) {
        // Each name decoded once: a large group re-sorted on every delay result otherwise decodes both names at
        // every comparison.
        std::vector<std::u16string> names;
        names.reserve(items.size());
        for (const auto& item : items)
            names.push_back(OutboundComparator::codeUnitsOf(item.tag()));
        std::sort(order->begin(), order->end(), [&](int a, int b) {
            if (items[a].isgroup() != items[b].isgroup())
                return items[a].isgroup();
            return names[a] < names[b];
        });
    } else {
        const OutboundComparator before(sort);
        std::sort(order->begin(), order->end(), [&](int a, int b) { return before(items[a], items[b]); });
    }
    ProxyGroup sorted(m_group);
    sorted.m_order = std::move(order);
    return sorted;
}

std::optional<ProxyGroup> ProxyGroup::withSelected(const std::string& outboundTag) const {
    if (!m_group)
        return std::nullopt;
    int shown = 0;
    while (shown < size() && item(shown).tag() != outboundTag)
        ++shown;
    if (shown == size())
        return std::nullopt;
    auto changed = std::make_shared<qcore::OutboundGroup>(*m_group);
    changed->mutable_items(m_order ? (*m_order)[shown] : shown)->set_isselected(true);
    changed->set_selected(outboundTag);
    ProxyGroup result(std::shared_ptr<const qcore::OutboundGroup>(std::move(changed)));
    result.m_order = m_order;
    return result;
}

QString textOf(const ProxyGroup& group) {
    if (!group.hasGroup())
        return QStringLiteral("null");
    return QStringLiteral("OutboundGroup(tag: ") + QString::fromStdString(group.tag()) +
           QStringLiteral(", selected: ") + QString::fromStdString(group.selected()) + QStringLiteral(", items: ") +
           QString::number(group.size()) + u')';
}

} // namespace zelno
