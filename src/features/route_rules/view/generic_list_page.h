#pragma once

#include "core/logger/logger.h"
#include "features/route_rules/model/rule_enum.h"
#include "features/route_rules/notifier/generic_list_notifier.h"
#include "ui/title_page.h"

#include <QStringList>
#include <optional>

class QVBoxLayout;

namespace zelno {

class AppBarButton;
class FloatingActionButton;

// The values of one list field of the rule being edited: add, change, remove one, or clear them all.
class GenericListPage final : public TitlePage {
    Q_OBJECT

public:
    GenericListPage(ProviderContainer& container, std::optional<int> orderId, RuleEnum field, bool canGoBack,
                    QWidget* parent = nullptr);

    FloatingActionButton* addButton() const { return m_add; }

protected:
    void retranslate(const Translations& t) override;

private:
    void showValues(const QStringList& values);
    void askForValue(std::optional<int> index);

    ProviderContainer& m_container;
    GenericListKey m_key;
    AppBarButton* m_clear;
    FloatingActionButton* m_add;
    QWidget* m_column;
    QVBoxLayout* m_rows;
    ProviderSubscription<QStringList> m_values;
    const Logger m_logger = Logger::forType<GenericListPage>();
};

} // namespace zelno
