/*
 * Serves the rules to a list view and turns each new list into model signals for the rows that
 * differ. setRules() trims the equal rows at both ends, then reports the rest as one move, or as
 * changed rows plus one block inserted or removed. The chip cache runs parallel to the rules, so
 * every change has to keep both vectors the same length. data() fills a cache entry on first
 * request; a changed rule or a new language empties it.
 */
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
        // Without translations, or without a text for this value, the value's name in the message
        // is shown.
        if (!m_translations)
            return name;
        return m_translations->pages.settings.routing.routeRule.rule.outbound().value(name).value_or(name);
    }
    case EnabledRole:
        return rule.enabled();
    case ChipsRole: {
        // A reference into the cache, so the chips made below stay there for later calls.
        std::optional<QStringList>& chips = m_chips.at(static_cast<std::size_t>(index.row()));
        if (!chips)
            chips = chipsOf(rule);
        return *chips;
    }
    case HasChipsRole:
        return hasDetailChips(rule);
    default:
        return {};
    }
}

QStringList RuleListModel::chipsOf(const config::Rule& rule) const {
    QStringList chips;
    for (const DetailChip& chip : detailChipsValue(rule))
        chips << chipText(chip.key, &m_labels, false) << chipText(chip.value, &m_labels, false);
    return chips;
}

void RuleListModel::setRules(std::vector<config::Rule> rules) {
    // What a row shows: everything but its number, which changes for every rule a drag passes.
    const auto shown = [](const std::vector<config::Rule>& list) {
        std::vector<std::string> forms;
        forms.reserve(list.size());
        // Taken by value, as clearing the number must not touch the caller's list.
        for (config::Rule rule : list) {
            rule.clear_list_order();
            forms.push_back(rule.SerializeAsString());
        }
        return forms;
    };
    // Nothing to compare when either list is empty, as when the page opens.
    const bool compared = !m_rules.empty() && !rules.empty();
    const std::vector<std::string> before = compared ? shown(m_rules) : std::vector<std::string>();
    const std::vector<std::string> after = compared ? shown(rules) : std::vector<std::string>();
    const int oldCount = static_cast<int>(m_rules.size());
    const int newCount = static_cast<int>(rules.size());
    int prefix = 0;
    // With either list empty the count checks fail first, so the form vectors left empty above are
    // not indexed.
    while (prefix < oldCount && prefix < newCount && before[prefix] == after[prefix])
        ++prefix;
    int suffix = 0;
    // Limited to the rows the prefix left over, so no row counts twice: from A to A A the prefix
    // is 1 and the suffix 0, which makes one inserted row.
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           before[oldCount - 1 - suffix] == after[newCount - 1 - suffix])
        ++suffix;
    const int oldEnd = oldCount - suffix;
    const int newEnd = newCount - suffix;
    // Moves a single row together with its cached chips. `to` is the row it lands before, counted
    // before the removal, as beginMoveRows expects: moving row 1 to 4 inserts the chips at 3,
    // because the erase has shifted the later ones down.
    const auto rotated = [&](int from, int to) {
        beginMoveRows({}, from, from, {}, to);
        std::optional<QStringList> chips = std::move(m_chips[from]);
        m_chips.erase(m_chips.begin() + from);
        m_chips.insert(m_chips.begin() + (from < to ? to - 1 : to), std::move(chips));
        m_rules = std::move(rules);
        endMoveRows();
    };
    // A move needs two differing rows or more. That also keeps the target away from `from` and
    // `from + 1`, which beginMoveRows rejects.
    if (oldEnd == newEnd && oldEnd - prefix >= 2) {
        // The first row went to the end: A B C became B C A. Two swapped rows match here as well.
        if (before[prefix] == after[newEnd - 1] &&
            std::equal(before.begin() + prefix + 1, before.begin() + oldEnd, after.begin() + prefix)) {
            rotated(prefix, oldEnd);
            return;
        }
        // The last row went to the front: A B C became C A B.
        if (before[oldEnd - 1] == after[prefix] &&
            std::equal(before.begin() + prefix, before.begin() + oldEnd - 1, after.begin() + prefix + 1)) {
            rotated(oldEnd - 1, prefix);
            return;
        }
    }
    // Rows in both differing ranges count as changed in place, the surplus as a block behind them.
    // From A B C D to A X D, prefix and suffix are 1, oldEnd is 3 and newEnd 2: row 2 is removed
    // and row 1 reported as changed.
    const int common = std::min(oldEnd, newEnd) - prefix;
    std::fill(m_chips.begin() + prefix, m_chips.begin() + prefix + common, std::nullopt);
    if (oldEnd > newEnd) {
        beginRemoveRows({}, newEnd, oldEnd - 1);
        m_chips.erase(m_chips.begin() + newEnd, m_chips.begin() + oldEnd);
        m_rules = std::move(rules);
        endRemoveRows();
    } else if (newEnd > oldEnd) {
        beginInsertRows({}, oldEnd, newEnd - 1);
        m_chips.insert(m_chips.begin() + oldEnd, newEnd - oldEnd, std::optional<QStringList>());
        m_rules = std::move(rules);
        endInsertRows();
    } else {
        m_rules = std::move(rules);
    }
    // Sent once the new rules are in place, since views may read the rows back while handling the
    // signal.
    if (common > 0)
        emit dataChanged(index(prefix), index(prefix + common - 1));
}

void RuleListModel::setTranslations(std::shared_ptr<const Translations> translations) {
    m_translations = std::move(translations);
    // Replaced before the signal goes out, because the chips a view then asks for are made from
    // these labels. Without translations the map is empty and chips show their raw names.
    m_labels = m_translations ? mergeTranslation(*m_translations) : TextMap();
    std::ranges::fill(m_chips, std::nullopt);
    if (!m_rules.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

} // namespace zelno

#include "moc_rule_list_model.cpp"
