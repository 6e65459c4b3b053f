/*
 * Lays out the rule list, its add button and a foldable panel of general options, and connects
 * them to the notifiers. Data runs in a circle: the list view and tiles send requests to a
 * notifier or preference, and subscriptions bring the stored result back through showRules(),
 * showGeneralOptions() and the resolve switch. Rows are view positions, while stored rules are
 * addressed by list_order, so handlers translate one into the other through m_model. Work that
 * takes time runs as detached tasks.
 */
#include "features/route_rules/view/routing_options_page.h"

#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "core/utils/detach.h"
#include "features/common/data/dialog_notifier.h"
#include "features/common/notifier/bottom_sheets_notifier.h"
#include "features/route_rules/data/rules_notifier.h"
#include "features/route_rules/model/rule_list_model.h"
#include "features/route_rules/view/expandable_fab.h"
#include "features/route_rules/view/rule_list_view.h"
#include "features/settings/data/config_options.h"
#include "features/settings/view/choice_preference_widget.h"
#include "ui/app_bar_button.h"
#include "ui/floating_action_button.h"
#include "ui/list_tile.h"
#include "ui/text_binding.h"
#include "ui/theme/icons.h"
#include "ui/toggle_switch.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

// Lists an enum's values in the order of its traits table, which is the order the choices are
// offered in.
template <typename E> QList<E> valuesOf() {
    QList<E> values;
    for (const auto& entry : OptionEnumTraits<E>::entries)
        values << entry.value;
    return values;
}

} // namespace

// Widgets come first, then the view's signals, then the subscriptions, whose callbacks use the
// widgets. The texts come last, through retranslate().
RoutingOptionsPage::RoutingOptionsPage(ProviderContainer& container, std::optional<QString> routeRule, bool canGoBack,
                                       std::function<void(const QString&)> openRule, QWidget* parent)
    : TitlePage(container, QStringLiteral("pages.settings.routing.title"), canGoBack, parent)
    , m_container(container)
    , m_openRule(std::move(openRule))
    , m_model(new RuleListModel(this)) {
    setObjectName(QStringLiteral("routingOptionsPage"));
    m_menuButton = new AppBarButton(QStringLiteral("routingMenu"), 20);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_menuButton);
    // The menu is filled each time it is about to open, so its entries fit the current language
    // and rules.
    connect(m_menu, &QMenu::aboutToShow, this, &RoutingOptionsPage::fillMenu);
    m_menuButton->setMenu(m_menu);
    addAppBarAction(m_menuButton);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // One stack holds the list and the empty-state text; showRules() picks between them.
    m_area = new QStackedWidget(body());
    m_list = new RuleListView(m_area);
    m_list->setObjectName(QStringLiteral("ruleList"));
    m_list->setModel(m_model);
    m_area->addWidget(m_list);
    m_empty = new QLabel(m_area);
    m_empty->setObjectName(QStringLiteral("rulesEmpty"));
    m_empty->setProperty("role", QStringLiteral("body"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(24, 0, 24, 0);
    m_area->addWidget(m_empty);
    layout->addWidget(m_area, 1);

    // Attached to the stack rather than to the list, so the button floats over the empty page as
    // well. The entry order here must match the labels given in retranslate().
    m_add =
        new ExpandableFab(m_area, QStringLiteral("addRule"),
                          {
                              {.name = QStringLiteral("createRule"),
                               .icon = Icon::rule,
                               .action = [this] { m_openRule(QStringLiteral("new")); }},
                              {.name = QStringLiteral("predefinedRules"),
                               .icon = Icon::list,
                               .action =
                                   [this] {
                                       detach(m_container.notifier(bottomSheetsNotifierProvider).showPredefinedRules(),
                                              QStringLiteral("showing the predefined rules"), m_logger);
                                   }},
                          });

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    m_foldTab = new QPushButton(body());
    m_foldTab->setObjectName(QStringLiteral("generalOptionsTab"));
    m_foldTab->setProperty("variant", QStringLiteral("tonal"));
    // Puts the icon after the text, whatever the direction of the language.
    m_foldTab->setLayoutDirection(Qt::RightToLeft);
    m_foldTab->setFixedHeight(32);
    m_foldTab->setIconSize(QSize(16, 16));
    // Just stores the flipped preference. The subscription to it below does the folding, so a
    // change from elsewhere folds the panel in the same way.
    connect(m_foldTab, &QPushButton::clicked, this, [this] {
        const bool shown = m_container.read(Preferences::showRouteGeneralOptions);
        detach(m_container.notifier(Preferences::showRouteGeneralOptions).update(!shown),
               QStringLiteral("folding the general options"), m_logger);
    });
    tabRow->addStretch();
    tabRow->addWidget(m_foldTab);
    tabRow->addStretch();
    layout->addLayout(tabRow);

    m_panel = new QWidget(body());
    m_panel->setObjectName(QStringLiteral("generalOptions"));
    // The tiles' own widths must not widen the page.
    m_panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    auto* divider = new QFrame(m_panel);
    divider->setProperty("role", QStringLiteral("divider"));
    divider->setFixedHeight(4);
    panel->addWidget(divider);
    // A new region also resets the direct DNS address to its default, so an address chosen for the
    // former region does not stay behind.
    auto* region = new ChoicePreferenceWidget<Region, QString>(
        container, ConfigOptions::region, Icon::place,
        {
            .title = [](const Translations& t) { return t.pages.settings.routing.generalOptions.region(); },
            .choices = QList<Region>(kRegions.begin(), kRegions.end()),
            .presentChoice = [](const Region& value, const Translations& t) { return present(value, t); },
            .showFlag = true,
            .update = true,
            .onChanged = [&container](const Region&) { container.notifier(ConfigOptions::directDnsAddress).reset(); },
        },
        m_panel);
    region->setObjectName(QStringLiteral("regionTile"));
    panel->addWidget(region);
    auto* balancer = new ChoicePreferenceWidget<BalancerStrategy, QString>(
        container, ConfigOptions::balancerStrategy, Icon::balance,
        {
            .title =
                [](const Translations& t) { return t.pages.settings.routing.generalOptions.balancerStrategy.title(); },
            .choices = valuesOf<BalancerStrategy>(),
            .presentChoice = [](const BalancerStrategy& value, const Translations& t) { return present(value, t); },
            .showFlag = false,
            .update = true,
            .onChanged = {},
        },
        m_panel);
    balancer->setObjectName(QStringLiteral("balancerTile"));
    panel->addWidget(balancer);
    auto* resolve = new ListTile(Icon::findReplace, m_panel);
    resolve->setObjectName(QStringLiteral("resolveDestinationTile"));
    auto* resolveSwitch = new ToggleSwitch;
    // The tile around the switch acts as the control; without this, Tab would stop twice for one
    // setting.
    resolveSwitch->setFocusPolicy(Qt::NoFocus);
    resolve->setTrailing(resolveSwitch);
    // The next value is worked out once, and the same value is given to both asking() and
    // update(), so that the two agree on what was requested.
    connect(resolve, &QAbstractButton::clicked, this, [this] {
        const bool next = m_resolvePresses.next(m_container.read(ConfigOptions::resolveDestination));
        detach(m_resolvePresses.asking(next, m_container.notifier(ConfigOptions::resolveDestination).update(next)),
               QStringLiteral("switching resolve destination"), m_logger);
    });
    // A click on the switch is passed to the tile, so both ways of pressing run the one handler
    // above.
    connect(resolveSwitch, &QAbstractButton::clicked, resolve, &QAbstractButton::click);
    panel->addWidget(resolve);
    auto* ipv6 = new ChoicePreferenceWidget<IPv6Mode, QString>(
        container, ConfigOptions::ipv6Mode, Icon::looks6,
        {
            .title = [](const Translations& t) { return t.pages.settings.routing.generalOptions.ipv6Route(); },
            .choices = valuesOf<IPv6Mode>(),
            .presentChoice = [](const IPv6Mode& value, const Translations& t) { return present(value, t); },
            .showFlag = false,
            .update = true,
            .onChanged = {},
        },
        m_panel);
    ipv6->setObjectName(QStringLiteral("ipv6Tile"));
    panel->addWidget(ipv6);
    layout->addWidget(m_panel);
    // Folding animates the panel's maximum height: at 0 the layout gives it no room, and the list
    // above, which has the stretch, takes the space.
    m_fold.setTargetObject(m_panel);
    m_fold.setPropertyName("maximumHeight");
    m_fold.setDuration(300);
    m_fold.setEasingCurve(QEasingCurve::InOutQuad);

    connect(m_list, &RuleListView::moveRequested, this, [this](int from, int to) {
        detach(m_container.notifier(rulesNotifierProvider).reorder(from, to), QStringLiteral("reordering the rules"),
               m_logger);
    });
    // The row is turned into the rule's list_order, by which the notifier finds the rule.
    connect(m_list, &RuleListView::toggleRequested, this, [this](int row, bool enabled) {
        detach(m_container.notifier(rulesNotifierProvider).updateEnabled(enabled, m_model->ruleAt(row).list_order()),
               QStringLiteral("switching a rule"), m_logger);
    });
    // The page is opened by a string: a rule with list_order 3 gives "3", while the add button's
    // first entry passes "new".
    connect(m_list, &RuleListView::openRequested, this,
            [this](int row) { m_openRule(QString::number(m_model->ruleAt(row).list_order())); });
    connect(m_list, &RuleListView::deleteRequested, this, &RoutingOptionsPage::askToDelete);
    connect(m_list, &RuleListView::menuRequested, this, [this](int row, const QPoint& at) {
        const Translations* t = currentTranslations(m_container);
        // popup() returns at once, so the menu must live on the heap; the attribute deletes it
        // when it closes.
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Before the translations are loaded the text is empty, and askToDelete() then does
        // nothing.
        menu->addAction(t ? t->pages.settings.routing.routeRule.delete_() : QString(), this,
                        [this, row] { askToDelete(row); });
        menu->popup(at);
    });

    m_rules = container.listen(
        rulesNotifierProvider,
        [this](const std::vector<config::Rule>*, const std::vector<config::Rule>& next) { showRules(next); }, true);
    // The first call has no previous value, so the panel takes its stored state without animation;
    // later changes are animated.
    m_showGeneral = container.listen(
        Preferences::showRouteGeneralOptions,
        [this](const bool* previous, const bool& next) { showGeneralOptions(next, previous != nullptr); }, true);
    const auto showResolve = [resolveSwitch, this] {
        resolveSwitch->showState(m_container.read(ConfigOptions::resolveDestination));
    };
    // The subscription below is made without the immediate flag the two above have, so the
    // starting state is set here.
    showResolve();
    m_resolve =
        container.listen(ConfigOptions::resolveDestination, [showResolve](const bool*, const bool&) { showResolve(); });

    if (routeRule) {
        // Once per page, after its first frame.
        QTimer::singleShot(0, this, [this, payload = *routeRule] {
            detach(m_container.notifier(rulesNotifierProvider).importRulesFromDeepLink(payload),
                   QStringLiteral("importing rules from a link"), m_logger);
        });
    }
    if (const Translations* t = currentTranslations(container))
        retranslate(*t);
}

void RoutingOptionsPage::showRules(const std::vector<config::Rule>& rules) {
    m_model->setRules(rules);
    // The cast gives both branches a common type, which the conditional needs.
    m_area->setCurrentWidget(rules.empty() ? static_cast<QWidget*>(m_empty) : m_list);
    m_list->resetChipOffsets();
}

void RoutingOptionsPage::fillMenu() {
    const Translations* t = currentTranslations(m_container);
    // Cleared before the check, so without translations the menu is empty instead of showing old
    // entries.
    m_menu->clear();
    if (!t)
        return;
    const auto& texts = t->pages.settings.routing.routeRule.options;
    // The actions run after this method has returned. Capturing this reference by reference binds
    // to the notifier itself, not to the local name, so the notifier has to outlive the menu's
    // entries.
    auto& rules = m_container.notifier(rulesNotifierProvider);
    const auto run = [this](QCoro::Task<bool> task) {
        detach(std::move(task), QStringLiteral("a route rule menu entry"), m_logger);
    };
    m_menu->addAction(texts.import_.clipboard(), this, [&rules, run] { run(rules.importRulesFromClipboard()); });
    m_menu->addAction(texts.import_.file(), this, [&rules, run] { run(rules.importRulesFromJsonFile()); });
    // Exporting and resetting are offered when there is at least one rule; importing is offered in
    // either case.
    if (m_model->rowCount() == 0)
        return;
    m_menu->addSeparator();
    m_menu->addAction(texts.export_.clipboard(), this, [&rules, run] { run(rules.exportJsonToClipboard()); });
    m_menu->addAction(texts.export_.file(), this, [&rules, run] { run(rules.saveRulesAsJsonFile()); });
    m_menu->addSeparator();
    m_menu->addAction(texts.reset(), this,
                      [this, &rules] { detach(rules.resetRules(), QStringLiteral("resetting the rules"), m_logger); });
}

// Asks first and deletes after a yes. The row is checked because the request can come from a menu
// that stayed open while the rules changed.
void RoutingOptionsPage::askToDelete(int row) {
    const Translations* t = currentTranslations(m_container);
    if (!t || row < 0 || row >= m_model->rowCount())
        return;
    // A copy, so the name in the question and the list_order passed on belong to the rule as it
    // was when asked about, not to whatever the row holds later.
    const config::Rule rule = m_model->ruleAt(row);
    const auto& texts = t->dialogs.confirmation.routeRule.delete_;
    // Without captures, since the lambda object is gone when the coroutine resumes; its parameters
    // are kept in the coroutine instead.
    const auto ask = [](ProviderContainer& container, QString title, QString message, QString confirm,
                        quint32 order) -> QCoro::Task<> {
        auto asking = container.notifier(dialogNotifierProvider).showConfirmation(title, message, confirm);
        if (!co_await std::move(asking))
            co_return;
        co_await container.notifier(rulesNotifierProvider).deleteRule(order);
    };
    detach(ask(m_container, texts.title(), texts.msg(QString::fromStdString(rule.name())), t->common.delete_(),
               rule.list_order()),
           QStringLiteral("deleting a rule"), m_logger);
}

// Sets or animates the panel's maximum height between 0 and the height its content asks for. The
// open limit is that measured height and not unlimited, so it must be set again when the content
// changes, as retranslate() does.
void RoutingOptionsPage::showGeneralOptions(bool shown, bool animated) {
    const int open = m_panel->sizeHint().height();
    // Stopped first in both cases; a running fold would overwrite the height set here.
    m_fold.stop();
    if (!animated) {
        m_panel->setMaximumHeight(shown ? open : 0);
    } else {
        // Starts from where the panel stands: a fold stopped at 100 reopens from 100. A limit
        // above the content's height, such as Qt's very large default, is cut to that height, as
        // the panel would otherwise seem to stand still while the number falls.
        m_fold.setStartValue(m_panel->maximumHeight() > open ? open : m_panel->maximumHeight());
        m_fold.setEndValue(shown ? open : 0);
        m_fold.start();
    }
    const QColor ink = palette().color(QPalette::ButtonText);
    m_foldTab->setIcon(Icons::icon(shown ? Icon::expandMore : Icon::keyboardArrowUp, ink));
}

// Needs loaded translations, as requireValue() below depends on them. Also runs at the end of the
// constructor, so it sets the first texts too.
void RoutingOptionsPage::retranslate(const Translations& t) {
    TitlePage::retranslate(t);
    const auto& texts = t.pages.settings.routing;
    m_menuButton->setGlyph(Icon::moreVert);
    m_menuButton->setAccessibleName(texts.title());
    m_empty->setText(texts.routeRule.empty());
    m_add->button()->setAccessibleName(texts.routeRule.create());
    // In the order of the entries given to ExpandableFab: creating a rule, then the predefined
    // ones.
    m_add->setLabels({texts.routeRule.create(), texts.predefinedRules.title()});
    m_foldTab->setText(texts.generalOptions.title());
    m_list->setAccessibleName(texts.title());
    // The model gets the provider's own handle to the translations instead of the reference `t`.
    m_model->setTranslations(m_container.read(translationsProvider).requireValue());
    // Found by its object name, because the constructor keeps no member for this tile; renaming it
    // there would leave the tile without a title.
    if (auto* resolve = findChild<ListTile*>(QStringLiteral("resolveDestinationTile")))
        resolve->setTitle(texts.generalOptions.resolveDestination());
    // New texts can change the panel's height, so its limit is measured again, without animation
    // because the fold state is unchanged.
    showGeneralOptions(m_container.read(Preferences::showRouteGeneralOptions), false);
}

} // namespace zelno

#include "moc_routing_options_page.cpp"
