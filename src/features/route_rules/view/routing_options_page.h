#pragma once

#include "config.pb.h"
#include "core/logger/logger.h"
#include "features/settings/view/switch_presses.h"
#include "ui/title_page.h"

#include <QPropertyAnimation>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace zelno {

class AppBarButton;
class ExpandableFab;
class RuleListModel;
class RuleListView;

// The routing section: the user's rules in their order (drag, switch, open, delete), the import, export and reset
// menu, the button that creates a rule or adds predefined ones, and the general routing options, folded or not as
// the user left them. Opened by a rule-set link, it offers that link's rules once.
class RoutingOptionsPage final : public TitlePage {
    Q_OBJECT

public:
    // `openRule` goes to the rule page of an order id ("new" for a new rule).
    RoutingOptionsPage(ProviderContainer& container, std::optional<QString> routeRule, bool canGoBack,
                       std::function<void(const QString&)> openRule, QWidget* parent = nullptr);

    RuleListModel* model() const { return m_model; }
    RuleListView* list() const { return m_list; }
    QMenu* menu() const { return m_menu; }
    ExpandableFab* addButton() const { return m_add; }

protected:
    void retranslate(const Translations& t) override;

private:
    void showRules(const std::vector<config::Rule>& rules);
    void fillMenu();
    void askToDelete(int row);
    void showGeneralOptions(bool shown, bool animated);

    ProviderContainer& m_container;
    std::function<void(const QString&)> m_openRule;
    RuleListModel* m_model;
    RuleListView* m_list;
    QStackedWidget* m_area;
    QLabel* m_empty;
    AppBarButton* m_menuButton;
    QMenu* m_menu;
    ExpandableFab* m_add;
    QPushButton* m_foldTab;
    QWidget* m_panel;
    QPropertyAnimation m_fold;
    ProviderSubscription<std::vector<config::Rule>> m_rules;
    ProviderSubscription<bool> m_showGeneral;
    ProviderSubscription<bool> m_resolve;
    SwitchPresses m_resolvePresses;
    const Logger m_logger = Logger::forType<RoutingOptionsPage>();
};

} // namespace zelno
