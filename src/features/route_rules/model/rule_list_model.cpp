#include "features/route_rules/model/rule_list_model.h"

#include "core/localization/translations.h"
#include "features/route_rules/model/rule_chips.h"

#include <algorithm>

namespace zelno {

RuleListModel::RuleListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int RuleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rules.size());
}

Qt::ItemFlags RuleListModel::flags(const QModelIndex& index) const {
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled;
}

QVariant RuleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const config::Rule& rule = ruleAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
        return QString::fromStdString(rule.name());
    case OutboundRole: {
        const QString name = QString::fromStdString(config::Outbound_Name(rule.outbound()));
        if (!m_translations)
            return name;
        return m_translations->pages.settings.routing.routeRule.rule.outbound().value(name).value_or(name);
    }
    case EnabledRole:
        return rule.enabled();
    case ChipsRole: {
        QStringList chips;
        for (const DetailChip& chip : detailChipsValue(rule))
            chips << chipText(chip.key, &m_labels, false) << chipText(chip.value, &m_labels, false);
        return chips;
    }
    default:
        return {};
    }
}

void RuleListModel::setRules(std::vector<config::Rule> rules) {
    const int oldCount = static_cast<int>(m_rules.size());
    const int newCount = static_cast<int>(rules.size());
    int prefix = 0;
    while (prefix < oldCount && prefix < newCount && m_rules[prefix] == rules[prefix])
        ++prefix;
    int suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           m_rules[oldCount - 1 - suffix] == rules[newCount - 1 - suffix])
        ++suffix;
    const int oldEnd = oldCount - suffix;
    const int newEnd = newCount - suffix;
    if (oldEnd - prefix == newEnd - prefix && oldEnd - prefix >= 2) {
        // A drag renumbers the rules between its ends; equal apart from `list_order` counts as the same rule.
        const auto sameRule = [](config::Rule left, config::Rule right) {
            left.clear_list_order();
            right.clear_list_order();
            return left == right;
        };
        if (sameRule(m_rules[prefix], rules[newEnd - 1]) &&
            std::equal(m_rules.begin() + prefix + 1, m_rules.begin() + oldEnd, rules.begin() + prefix, sameRule)) {
            beginMoveRows({}, prefix, prefix, {}, oldEnd);
            m_rules = std::move(rules);
            endMoveRows();
            emit dataChanged(index(prefix), index(oldEnd - 1));
            return;
        }
        if (sameRule(m_rules[oldEnd - 1], rules[prefix]) &&
            std::equal(m_rules.begin() + prefix, m_rules.begin() + oldEnd - 1, rules.begin() + prefix + 1, sameRule)) {
            beginMoveRows({}, oldEnd - 1, oldEnd - 1, {}, prefix);
            m_rules = std::move(rules);
            endMoveRows();
            emit dataChanged(index(prefix), index(oldEnd - 1));
            return;
        }
    }
    const int common = std::min(oldEnd, newEnd) - prefix;
    for (int row = prefix; row < prefix + common; ++row)
        m_rules[row] = rules[row];
    if (common > 0)
        emit dataChanged(index(prefix), index(prefix + common - 1));
    if (oldEnd > newEnd) {
        beginRemoveRows({}, newEnd, oldEnd - 1);
        m_rules.erase(m_rules.begin() + newEnd, m_rules.begin() + oldEnd);
        endRemoveRows();
    } else if (newEnd > oldEnd) {
        beginInsertRows({}, oldEnd, newEnd - 1);
        m_rules.insert(m_rules.begin() + oldEnd, rules.begin() + oldEnd, rules.begin() + newEnd);
        endInsertRows();
    }
}

void RuleListModel::setTranslations(std::shared_ptr<const Translations> translations) {
    m_translations = std::move(translations);
    m_labels = m_translations ? mergeTranslation(*m_translations) : TextMap();
    if (!m_rules.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

} // namespace zelno
