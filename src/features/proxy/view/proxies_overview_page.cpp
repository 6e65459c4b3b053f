/*
 * Shows the proxies in a grid, with a sort menu in the app bar and a floating button for delay
 * tests. Values come in through two provider listeners: the overview's value decides between
 * loading, a message and the grid, and the sort mode ticks its menu entry. User actions go out as
 * detached tasks on the notifiers, and the grid changes when a provider publishes the outcome. The
 * listeners are set up after the widgets because their callbacks use them.
 */
#include "features/proxy/view/proxies_overview_page.h"

#include "core/localization/locale_preferences.h"
#include "core/model/error_presenter.h"
#include "core/utils/detach.h"
#include "features/common/data/dialog_notifier.h"
#include "features/proxy/model/proxies_list_model.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/proxy/notifier/proxies_sort_notifier.h"
#include "features/proxy/view/proxy_grid_view.h"
#include "features/proxy/view/proxy_tile_delegate.h"
#include "ui/app_bar_button.h"
#include "ui/floating_action_button.h"
#include "ui/page_body_states.h"
#include "ui/theme/icons.h"

#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr int kTestButtonSize = 56;

} // namespace

ProxiesOverviewPage::ProxiesOverviewPage(ProviderContainer& container, bool canGoBack, QWidget* parent)
    : TitlePage(container, QStringLiteral("pages.proxies.title"), canGoBack, parent)
    , m_container(container)
    , m_model(new ProxiesListModel(this)) {
    setObjectName(QStringLiteral("proxiesPage"));
    m_sortButton = new AppBarButton(QStringLiteral("sortProxies"));
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_sortButton);
    m_sortChoices = new QActionGroup(menu);
    for (ProxiesSort sort : allProxiesSorts) {
        // The plain name only fills in until retranslate() sets the translated text.
        QAction* choice = menu->addAction(nameOf(sort));
        choice->setCheckable(true);
        // The mode travels with the action as an integer; the sort listener and retranslate() cast
        // it back or compare it.
        choice->setData(static_cast<int>(sort));
        // An action group is exclusive by default, so ticking one mode unticks the others.
        m_sortChoices->addAction(choice);
        // triggered() fires for the user's choice but not for setChecked(), so the listener that
        // ticks the entry below does not start another update.
        connect(choice, &QAction::triggered, this, [this, sort] {
            // Completes when stored; the grid follows the new mode at once.
            detach(m_container.notifier(proxiesSortNotifierProvider).update(sort),
                   QStringLiteral("storing the proxies' order"), m_logger);
        });
    }
    m_sortButton->setMenu(menu);
    addAppBarAction(m_sortButton);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new ProxyGridView;
    m_grid->setObjectName(QStringLiteral("proxiesGrid"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new ProxyTileDelegate(m_grid));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QListView::clicked, this, &ProxiesOverviewPage::select);
    connect(m_grid, &QListView::activated, this, &ProxiesOverviewPage::select);
    // The custom policy set above is what makes Qt emit this signal. A point beside the tiles
    // gives an invalid index, which showInfo() ignores.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showInfo(m_grid->indexAt(at)); });
    m_states = new PageBodyStates(QStringLiteral("proxies"), m_grid, body());
    layout->addWidget(m_states);

    m_testButton = new FloatingActionButton(QStringLiteral("testDelay"), this);
    m_testButton->setFixedSize(kTestButtonSize, kTestButtonSize);
    m_testButton->setIconSize(QSize(24, 24));
    connect(m_testButton, &QPushButton::clicked, this, [this] {
        detach(m_container.notifier(proxiesOverviewNotifierProvider).urlTest(), QStringLiteral("testing the delays"),
               m_logger);
    });

    m_overview = container.listen(
        proxiesOverviewNotifierProvider,
        [this](const AsyncValue<ProxyGroup>*, const AsyncValue<ProxyGroup>& next) { showValue(next); }, true);
    m_sort = container.listen(
        proxiesSortNotifierProvider,
        [this](const ProxiesSort*, const ProxiesSort& next) {
            // The tick follows the notifier's state, so it is also right when the mode changes
            // elsewhere.
            for (QAction* choice : m_sortChoices->actions())
                choice->setChecked(choice->data().toInt() == static_cast<int>(next));
        },
        true);
    // The base class shows its texts before this class can.
    const auto translations = container.read(translationsProvider);
    if (const auto* t = translations.valueOrNull())
        retranslate(**t);
}

void ProxiesOverviewPage::retranslate(const Translations& t) {
    TitlePage::retranslate(t);
    m_sortButton->setGlyph(Icon::sort);
    m_sortButton->setToolTip(t.pages.proxies.sort());
    m_sortButton->setAccessibleName(t.pages.proxies.sort());
    // The entries keep their order and data; only their texts change with the language.
    for (QAction* choice : m_sortChoices->actions())
        choice->setText(present(static_cast<ProxiesSort>(choice->data().toInt()), t));
    m_testButton->setIcon(Icons::icon(Icon::bolt, this, QPalette::HighlightedText));
    m_testButton->setToolTip(t.pages.proxies.testDelay());
    m_testButton->setAccessibleName(t.pages.proxies.testDelay());
    m_grid->setAccessibleName(t.pages.proxies.title());
    // Messages for errors and for an empty list are translated when shown, so the current value is
    // shown again in the new language.
    showValue(m_container.read(proxiesOverviewNotifierProvider));
}

void ProxiesOverviewPage::showValue(const AsyncValue<ProxyGroup>& value) {
    // Loading is asked first, as a loading value may still carry an earlier group, and the error
    // next for the same reason. What passes both checks is plain data, which is why the value can
    // be dereferenced below.
    if (value.isLoading()) {
        m_states->showLoading();
        return;
    }
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    if (value.isError()) {
        // Before the translations are there the message is empty; retranslate() calls this method
        // again and fills it in.
        m_states->showMessage(t ? presentShortError(**t, value.error()) : QString());
        return;
    }
    const ProxyGroup& group = *value.valueOrNull();
    if (!group.hasGroup()) {
        m_states->showMessage(t ? (*t)->pages.proxies.empty() : QString());
        return;
    }
    // The model gets the group before the grid is shown, so the previous group does not appear for
    // a moment.
    m_model->setGroup(group);
    m_states->showContent();
}

void ProxiesOverviewPage::select(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // The tag is taken from the model's group, the one the index belongs to, and not from the
    // provider, whose value may have moved on. Both tags are turned into strings of their own
    // before the task starts, so a group replaced while it runs does not affect them.
    const ProxyGroup& group = m_model->group();
    detach(m_container.notifier(proxiesOverviewNotifierProvider)
               .changeProxy(QString::fromStdString(group.tag()), index.data(ProxiesListModel::TagRole).toString()),
           QStringLiteral("choosing a proxy"), m_logger);
}

void ProxiesOverviewPage::showInfo(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // The row is used as the item's position in the group, so the model has to list the items in
    // the group's own order.
    detach(m_container.notifier(dialogNotifierProvider).showProxyInfo(m_model->group().item(index.row())),
           QStringLiteral("showing a proxy's details"), m_logger);
}

} // namespace zelno

#include "moc_proxies_overview_page.cpp"
