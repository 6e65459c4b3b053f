#pragma once

#include "config.pb.h"
#include "core/logger/logger.h"
#include "features/route_rules/model/rule_enum.h"
#include "ui/app_bar_button.h"
#include "ui/title_page.h"

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace zelno {

class ListTile;
class SettingDetailChips;

// One rule as a column of its fields: the name, the outbound, the rule sets, the process fields, the network, ports
// and protocols, the addresses and the domains. A field row opens its dialog or, for a list, the list page. Save is
// offered while the rule differs from the stored one, and closes the page.
class RulePage final : public TitlePage {
    Q_OBJECT

public:
    RulePage(ProviderContainer& container, std::optional<int> orderId, bool canGoBack,
             std::function<void(RuleEnum)> openList, std::function<void()> close, QWidget* parent = nullptr);

    AppBarButton* saveButton() const { return m_save; }
    ListTile* row(RuleEnum field) const { return m_rows.at(field); }

protected:
    void retranslate(const Translations& t) override;

private:
    void addRow(RuleEnum field, QWidget* column, QVBoxLayout* rows);
    void showRule(const config::Rule& rule);
    void edit(RuleEnum field);

    ProviderContainer& m_container;
    std::optional<int> m_orderId;
    std::function<void(RuleEnum)> m_openList;
    std::function<void()> m_close;
    AppBarButton* m_save;
    std::map<RuleEnum, ListTile*> m_rows;
    std::map<RuleEnum, SettingDetailChips*> m_chips;
    std::map<RuleEnum, QLabel*> m_counts;
    std::vector<QLabel*> m_warnings;
    ProviderSubscription<config::Rule> m_rule;
    ProviderSubscription<bool> m_edited;
    const Logger m_logger = Logger::forType<RulePage>();
};

} // namespace zelno
