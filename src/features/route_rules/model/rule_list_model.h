#pragma once

#include "config.pb.h"
#include "core/localization/text_map.h"
#include "features/route_rules/model/route_rule_values.h"

#include <QAbstractListModel>
#include <memory>
#include <optional>
#include <vector>

namespace zelno {

class Translations;

// The rules of the routing page, one row each. A new list is taken as row ranges (a changed row, a move, rows
// added or removed where the lists differ), so the view keeps its scroll position and current row.
class RuleListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        // The outbound's text.
        OutboundRole,
        EnabledRole,
        // Pairs of chip title and value, flattened: title, value, title, value...
        ChipsRole,
        // Whether the row has chips, known without making them.
        HasChipsRole,
    };

    explicit RuleListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setRules(std::vector<config::Rule> rules);
    void setTranslations(std::shared_ptr<const Translations> translations);
    const config::Rule& ruleAt(int row) const { return m_rules.at(static_cast<std::size_t>(row)); }

private:
    QStringList chipsOf(const config::Rule& rule) const;

    std::vector<config::Rule> m_rules;
    // The chips of each row, made when the row is first shown and kept until its rule or the language changes:
    // making them for a thousand rules at once held up the page's opening.
    mutable std::vector<std::optional<QStringList>> m_chips;
    std::shared_ptr<const Translations> m_translations;
    TextMap m_labels;
};

} // namespace zelno
