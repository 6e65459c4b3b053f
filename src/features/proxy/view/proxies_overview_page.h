#pragma once

#include "core/logger/logger.h"
#include "features/proxy/model/proxies_sort.h"
#include "features/proxy/model/proxy_group.h"
#include "ui/title_page.h"

class QActionGroup;
class QPushButton;
class QToolButton;

namespace zelno {

class AppBarButton;
class PageBodyStates;
class ProxiesListModel;
class ProxyGridView;

// The proxies page: the group of the overview notifier as a grid of tiles (a tap selects the outbound, a right click
// shows its details), the sort menu in the app bar and the delay-test button floating at the bottom.
class ProxiesOverviewPage final : public TitlePage {
    Q_OBJECT

public:
    ProxiesOverviewPage(ProviderContainer& container, bool canGoBack, QWidget* parent = nullptr);

    ProxyGridView* grid() const { return m_grid; }
    ProxiesListModel* model() const { return m_model; }

protected:
    void retranslate(const Translations& t) override;

private:
    void showValue(const AsyncValue<ProxyGroup>& value);
    void select(const QModelIndex& index);
    void showInfo(const QModelIndex& index);

    ProviderContainer& m_container;
    ProxiesListModel* m_model;
    ProxyGridView* m_grid;
    PageBodyStates* m_states;
    AppBarButton* m_sortButton;
    QActionGroup* m_sortChoices;
    QPushButton* m_testButton;
    ProviderSubscription<AsyncValue<ProxyGroup>> m_overview;
    ProviderSubscription<ProxiesSort> m_sort;
    const Logger m_logger = Logger::forType<ProxiesOverviewPage>();
};

} // namespace zelno
