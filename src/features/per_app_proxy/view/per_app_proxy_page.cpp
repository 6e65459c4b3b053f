/*
 * Builds the page where a per-app mode is chosen and applications are ticked, and keeps it in step
 * with preferences, the region and the selection held by providers. The stored mode drives the
 * flow: followMode turns it into a list kind and subscribes to that kind's selection,
 * takeSelection receives each value, and deriveList combines it with the loaded applications and
 * the search text into rows. User actions go the other way: they call a notifier in a detached
 * task and leave the widgets alone, so what is shown changes when the subscription reports back.
 * m_listKind is the shared switch, and while it is empty a message stands where the rows would be.
 * The constructor creates the widgets before it subscribes, since the callbacks use them.
 */
#include "features/per_app_proxy/view/per_app_proxy_page.h"

#include "core/localization/locale_preferences.h"
#include "core/localization/translations.h"
#include "core/preferences/preferences.h"
#include "core/utils/detach.h"
#include "features/common/notifier/bottom_sheets_notifier.h"
#include "features/per_app_proxy/data/installed_apps_source.h"
#include "features/per_app_proxy/model/per_app_list_model.h"
#include "features/per_app_proxy/model/per_app_proxy_mode_text.h"
#include "features/per_app_proxy/notifier/app_proxy_loading.h"
#include "features/per_app_proxy/notifier/per_app_proxy.h"
#include "features/per_app_proxy/view/per_app_row_delegate.h"
#include "features/settings/data/config_options.h"
#include "ui/app_bar_button.h"
#include "ui/floating_action_button.h"
#include "ui/page_body_states.h"
#include "ui/text_binding.h"
#include "ui/theme/icons.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

// Beyond this offset the floating button takes the list back to the top.
constexpr int kScrolledDownOffset = 300;
// Room below the last row, so the floating button does not cover it.
constexpr int kRoomBelowList = 88;

// The order matters: the mode menu gets one action per entry, and updateModeControls and
// retranslate pair action i with kModes[i]. Index 1, for instance, is the include action in all
// three places.
constexpr std::array<PerAppProxyMode, 3> kModes{PerAppProxyMode::off, PerAppProxyMode::include,
                                                PerAppProxyMode::exclude};

// The toolkit's own labels, in the language its translations were loaded for.
QString toolkitSearchLabel() {
    return QCoreApplication::translate("QShortcut", "Search");
}

QString toolkitCancelLabel() {
    // The toolkit's text may carry a mnemonic marker, as in "&Cancel". Tooltips and accessible
    // names would show or read it literally, so it is taken out.
    return QCoreApplication::translate("QPlatformTheme", "Cancel").remove(u'&');
}

// The list with room below its last row, so the floating button does not cover it.
class AppListView final : public QListView {
public:
    // setViewportMargins is protected in QAbstractScrollArea, which is why a subclass is needed to
    // call it.
    AppListView() { setViewportMargins(0, 0, 0, kRoomBelowList); }
};

} // namespace

// Widgets come first, then the subscriptions, then the loading of applications. A handler such as
// followMode reaches the menus, the list states and the floating button, so a subscription moved
// above them would use pointers that are not set yet.
PerAppProxyPage::PerAppProxyPage(ProviderContainer& container, bool canGoBack, QWidget* parent)
    : TitlePage(container, QStringLiteral("pages.settings.routing.generalOptions.perAppProxy.title"), canGoBack, parent)
    , m_container(container)
    , m_model(new PerAppListModel(this)) {
    setObjectName(QStringLiteral("perAppProxyPage"));

    m_searchButton = new AppBarButton(QStringLiteral("perAppSearchButton"));
    connect(m_searchButton, &QToolButton::clicked, this, [this] { setSearchMode(true); });
    addAppBarAction(m_searchButton);
    m_menuButton = new AppBarButton(QStringLiteral("perAppMenuButton"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_menuButton);
    m_importMenu = m_menu->addMenu(QString());
    // This and the other menu actions read m_listKind when triggered, not when the menu is built,
    // so they act on the list in force at that moment.
    m_importClipboard = m_importMenu->addAction(QString(), this, [this] {
        detach(m_container.notifier(perAppProxyProvider(m_listKind)).importClipboard(),
               QStringLiteral("importing a selection from the clipboard"), m_logger);
    });
    m_importFile = m_importMenu->addAction(QString(), this, [this] {
        detach(m_container.notifier(perAppProxyProvider(m_listKind)).importFile(),
               QStringLiteral("importing a selection from a file"), m_logger);
    });
    m_exportMenu = m_menu->addMenu(QString());
    m_exportClipboard = m_exportMenu->addAction(QString(), this, [this] {
        detach(m_container.notifier(perAppProxyProvider(m_listKind)).exportClipboard(),
               QStringLiteral("exporting the selection to the clipboard"), m_logger);
    });
    m_exportFile = m_exportMenu->addAction(QString(), this, [this] {
        detach(m_container.notifier(perAppProxyProvider(m_listKind)).exportFile(),
               QStringLiteral("exporting the selection to a file"), m_logger);
    });
    m_shareToAll = m_menu->addAction(QString(), this, [this] {
        // The container and the kind are copied out of the page, so the stored function does not
        // capture `this`, and a later mode change cannot redirect the sharing to another list.
        ProviderContainer* container = &m_container;
        const std::optional<AppProxyMode> kind = m_listKind;
        std::function<QCoro::Task<bool>()> share = [container, kind] {
            return container->notifier(perAppProxyProvider(kind)).shareOnGithub();
        };
        detach(m_container.notifier(appProxyLoadingProvider).doAsync(share), QStringLiteral("sharing the selection"),
               m_logger);
    });
    m_menu->addSeparator();
    m_clearAll = m_menu->addAction(QString(), this, [this] {
        detach(m_container.notifier(perAppProxyProvider(m_listKind)).clearAll(),
               QStringLiteral("clearing the selection"), m_logger);
    });
    m_menuButton->setMenu(m_menu);
    addAppBarAction(m_menuButton);
    m_busy = new QProgressBar;
    m_busy->setObjectName(QStringLiteral("perAppBusy"));
    // Equal minimum and maximum put a QProgressBar into its indeterminate state, as there is no
    // progress figure to show.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(32, 4);
    m_busy->hide();
    addAppBarAction(m_busy);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_searchRow = new QWidget(body());
    auto* searchLayout = new QHBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(8, 4, 16, 4);
    m_closeSearch = new AppBarButton(QStringLiteral("perAppCloseSearch"));
    connect(m_closeSearch, &QToolButton::clicked, this, [this] { setSearchMode(false); });
    m_searchField = new QLineEdit(m_searchRow);
    m_searchField->setObjectName(QStringLiteral("perAppSearchField"));
    m_searchField->setFrame(false);
    // Runs on typing and also when setSearchMode clears the field, which is how closing the search
    // brings the unfiltered rows back.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchText = text;
        deriveList();
    });
    searchLayout->addWidget(m_closeSearch);
    searchLayout->addWidget(m_searchField, 1);
    m_searchRow->hide();
    layout->addWidget(m_searchRow);

    m_controls = new QWidget(body());
    auto* controlsLayout = new QVBoxLayout(m_controls);
    controlsLayout->setContentsMargins(16, 4, 16, 8);
    controlsLayout->setSpacing(4);
    auto* chooserRow = new QHBoxLayout;
    m_modeChooser = new QToolButton(m_controls);
    m_modeChooser->setObjectName(QStringLiteral("perAppModeChooser"));
    m_modeChooser->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A tool button puts its icon before its text. Giving it the direction opposite to the page's
    // moves the drop-down arrow behind the text.
    m_modeChooser->setLayoutDirection(layoutDirection() == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
    m_modeChooser->setPopupMode(QToolButton::InstantPopup);
    m_modeChooser->setCursor(Qt::PointingHandCursor);
    m_modeChooser->setAutoRaise(true);
    m_modeMenu = new QMenu(m_modeChooser);
    // An action group is exclusive by default, so checking one mode unchecks the previous one.
    auto* modeGroup = new QActionGroup(m_modeMenu);
    for (const PerAppProxyMode mode : kModes) {
        QAction* action = m_modeMenu->addAction(QString());
        action->setCheckable(true);
        action->setActionGroup(modeGroup);
        // `triggered` answers to the user's choice but not to setChecked, so updateModeControls
        // can move the check mark without starting another mode change.
        connect(action, &QAction::triggered, this,
                [this, mode] { detach(changeMode(mode), QStringLiteral("changing the per-app mode"), m_logger); });
    }
    m_modeChooser->setMenu(m_modeMenu);
    m_hideSystem = new QToolButton(m_controls);
    m_hideSystem->setObjectName(QStringLiteral("perAppHideSystemApps"));
    m_hideSystem->setCheckable(true);
    m_hideSystem->setProperty("variant", QStringLiteral("tonal"));
    m_hideSystem->setCursor(Qt::PointingHandCursor);
    connect(m_hideSystem, &QToolButton::toggled, this, [this](bool on) {
        m_hideSystemApps = on;
        deriveList();
    });
    chooserRow->addWidget(m_modeChooser);
    chooserRow->addStretch(1);
    chooserRow->addWidget(m_hideSystem);
    controlsLayout->addLayout(chooserRow);
    m_engineNote = new QLabel(m_controls);
    m_engineNote->setObjectName(QStringLiteral("perAppEngineNote"));
    m_engineNote->setProperty("role", QStringLiteral("secondary"));
    m_engineNote->setWordWrap(true);
    controlsLayout->addWidget(m_engineNote);
    layout->addWidget(m_controls);

    m_list = new AppListView;
    m_list->setObjectName(QStringLiteral("perAppList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PerAppRowDelegate(m_list));
    // Lets the view measure one row and reuse the size for the rest, which holds only while the
    // delegate gives all rows the same height.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Ticks live in the model, not in the view's selection. The view still keeps a current index,
    // which eventFilter uses for the keyboard.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->installEventFilter(this);
    connect(m_list, &QListView::clicked, this, &PerAppProxyPage::toggleRow);
    // The bar reports each pixel of movement, but the button is redrawn only when the threshold is
    // crossed: offset 300 still counts as the top, 301 as scrolled down.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int offset) {
        const bool scrolled = offset > kScrolledDownOffset;
        if (scrolled == m_scrolledDown)
            return;
        m_scrolledDown = scrolled;
        updateFloatingButton();
    });
    m_states = new PageBodyStates(QStringLiteral("perAppList"), m_list, body());
    m_states->showLoading();
    layout->addWidget(m_states, 1);

    m_floating = new FloatingActionButton(QStringLiteral("perAppFloatingButton"), body());
    connect(m_floating, &QPushButton::clicked, this, &PerAppProxyPage::pressFloatingButton);

    m_loadingSubscription = container.listen(
        appProxyLoadingProvider, [this](const bool*, const bool& busy) { showBusy(busy); }, true);
    m_regionSubscription = container.listen(
        ConfigOptions::region, [this](const Region*, const Region&) { updateModeControls(); }, true);
    // The button's icon depends on whether this region is set, so a change here redraws the button
    // alone. The region and mode handlers reach the same redraw through updateModeControls.
    m_autoRegionSubscription = container.listen(
        Preferences::autoAppsSelectionRegion,
        [this](const std::optional<Region>*, const std::optional<Region>&) { updateFloatingButton(); });
    m_modeSubscription = container.listen(
        Preferences::perAppProxyMode, [this](const PerAppProxyMode*, const PerAppProxyMode& mode) { followMode(mode); },
        true);
    loadApps();
    // A virtual call made in the base constructor cannot reach this class's override, so the first
    // texts are set here, once the widgets exist.
    if (const Translations* t = currentTranslations(container))
        retranslate(*t);
}

// Starts two independent loads, one with system applications and one without, so that the hide
// button can switch between ready lists. They may finish in either order.
void PerAppProxyPage::loadApps() {
    const auto source = m_container.read(installedAppsSourceProvider);
    // Becomes null when the page is destroyed, which can happen while a load is still waiting.
    const QPointer<PerAppProxyPage> self(this);
    for (const bool withSystem : {true, false}) {
        // The lambda captures nothing and takes its values as parameters. Parameters are copied
        // into the coroutine's frame, whereas captures would die with the lambda object at the end
        // of the loop pass, before the coroutine resumes. The shared pointer also keeps the source
        // alive meanwhile.
        auto load = [](std::shared_ptr<InstalledAppsSource> apps, bool all,
                       QPointer<PerAppProxyPage> page) -> QCoro::Task<> {
            std::vector<AppPackageInfo> found = co_await apps->getApps(all);
            // Has to come after the wait and before the page is touched; the result is dropped if
            // the page has gone.
            if (!page)
                co_return;
            (all ? page->m_allApps : page->m_userApps) = std::move(found);
            // Called for both results. If the list in force is still the missing one, deriveList
            // goes on showing the loading state.
            page->deriveList();
        };
        detach(load(source, withSystem, self), QStringLiteral("listing the installed applications"), m_logger);
    }
}

// Runs for each reported mode. The selection subscription is renewed only when the list kind
// differs or none has been made yet; the controls and texts are brought up to date every time.
void PerAppProxyPage::followMode(PerAppProxyMode mode) {
    m_mode = mode;
    const std::optional<AppProxyMode> kind = listKindOf(mode);
    // m_followingList covers the first call: a mode without a list gives an empty kind, equal to
    // the initial m_listKind, and by comparison alone no subscription would be made.
    const bool kindChanged = kind != m_listKind || !m_followingList;
    // Set before subscribing, because takeSelection reads it to decide between rows and the
    // message.
    m_listKind = kind;
    m_followingList = true;
    if (kindChanged) {
        // Forgets the other list's selection, so its ticks are not shown for the new kind and the
        // first value to arrive counts as new data and derives the rows afresh.
        m_selection.reset();
        m_selectionSubscription = m_container.listen(
            perAppProxyProvider(kind),
            [this](const AsyncValue<PerAppSelection>* previous, const AsyncValue<PerAppSelection>& next) {
                takeSelection(previous, next);
            },
            true);
    }
    // The check mark, the visibility of the list controls and the chooser's text all depend on
    // m_mode and m_listKind, so both refreshes follow the assignments above.
    updateModeControls();
    if (const Translations* t = currentTranslations(m_container))
        retranslate(*t);
}

// Chooses the cheapest update that is still right: the message without a list, the loading state
// before the first value, a full derivation for the first value or a bulk change, and otherwise
// new ticks on the existing rows.
void PerAppProxyPage::takeSelection(const AsyncValue<PerAppSelection>* previous,
                                    const AsyncValue<PerAppSelection>& next) {
    // Without a list there is no selection to wait for: the page says what the mode does.
    if (!m_listKind) {
        showAllAppsMode();
        return;
    }
    const bool hadData = m_selection.has_value();
    // A value without data, such as a reload, leaves the rows in place once a selection has been
    // seen; only before that does the loading state appear.
    if (!next.isData()) {
        if (hadData)
            return;
        m_states->showLoading();
        return;
    }
    PerAppSelection selection = next.requireValue();
    // Compared before the selection is moved into m_selection on the next line. `previous` can be
    // null, and then the change does not count as bulk.
    const bool bulk = previous && previous->isData() && isBulkChange(previous->requireValue(), selection);
    m_selection = std::move(selection);
    if (!hadData || bulk)
        deriveList();
    else
        m_model->setSelection(*m_selection);
}

// Rebuilds the rows from the applications, the selection and the search text, and ends at the top
// of the list. It may be called before everything has arrived: it then shows the loading state,
// and the arrival of the missing part calls it again.
void PerAppProxyPage::deriveList() {
    if (!m_listKind) {
        showAllAppsMode();
        return;
    }
    const auto& apps = m_hideSystemApps ? m_userApps : m_allApps;
    // Tests whether the list has been loaded, not whether it has entries: a loaded but empty list
    // goes on to the content.
    if (!m_selection || !apps) {
        m_states->showLoading();
        return;
    }
    m_model->setApps(m_listKind ? deriveAppList(*apps, *m_selection, m_searchText) : std::vector<AppPackageInfo>(),
                     *m_selection);
    m_states->showContent();
    m_list->scrollToTop();
    // Moving the scroll bar normally clears the flag through valueChanged. This covers the case
    // where the flag is still set, which would leave the button offering a way to the top.
    if (m_scrolledDown) {
        m_scrolledDown = false;
        updateFloatingButton();
    }
}

void PerAppProxyPage::showAllAppsMode() {
    // Skips resetting a model that is already empty, since this method is reached from several
    // places.
    if (m_model->rowCount() > 0)
        m_model->setApps({}, {});
    // Without translations no message can be set yet; retranslate calls this method again while
    // there is no list.
    if (const Translations* t = currentTranslations(m_container))
        m_states->showMessage(present(PerAppProxyMode::off, *t).message);
}

// The search row takes the place of the mode controls. Its visibility is set before
// showAppBarActions, which reads it to tell whether a search is on.
void PerAppProxyPage::setSearchMode(bool on) {
    m_searchRow->setVisible(on);
    m_controls->setVisible(!on);
    m_searchButton->setVisible(!on);
    showAppBarActions();
    if (on) {
        m_searchField->setFocus();
        return;
    }
    // Emptying a field with text in it emits textChanged, which resets m_searchText and derives
    // the full list; an already empty field emits nothing and the rows stay as they are.
    m_searchField->clear();
}

void PerAppProxyPage::showBusy(bool busy) {
    m_isBusy = busy;
    showAppBarActions();
}

// The busy bar and the menu button share one place: at most one is visible, and neither during a
// search. isVisibleTo asks whether the row would show if the page did, so the answer also holds
// while the page itself is hidden.
void PerAppProxyPage::showAppBarActions() {
    // Both follow the busy flag itself: an action that ends or starts during a search shows right after it.
    const bool searching = m_searchRow->isVisibleTo(this);
    m_busy->setVisible(m_isBusy && !searching);
    m_menuButton->setVisible(!m_isBusy && !searching);
}

// Serves clicks and keys alike. The index is invalid when a key is pressed with no current row,
// and nothing is changed then. The tick is not altered here but when the new selection comes in
// through takeSelection.
void PerAppProxyPage::toggleRow(const QModelIndex& index) {
    if (!index.isValid() || !m_listKind)
        return;
    detach(m_container.notifier(perAppProxyProvider(m_listKind))
               .updatePkg(index.data(PerAppListModel::packageNameRole).toString()),
           QStringLiteral("changing an application's selection"), m_logger);
}

// Reads m_mode and m_listKind, so followMode calls it after setting them; a change of region calls
// it too, for the share action and the floating button.
void PerAppProxyPage::updateModeControls() {
    const bool hasList = m_listKind.has_value();
    m_shareToAll->setVisible(m_container.read(ConfigOptions::region) != Region::other);
    m_clearAll->setEnabled(hasList);
    m_hideSystem->setVisible(hasList);
    m_engineNote->setVisible(hasList);
    const auto actions = m_modeMenu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(kModes[i] == m_mode);
    updateFloatingButton();
}

// Picks one of three faces, in this order: back to the top when scrolled down, hidden without a
// list or with the region `other`, else the automatic selection with its on or off icon. The order
// means a scrolled list offers the way up in any region.
void PerAppProxyPage::updateFloatingButton() {
    const Translations* t = currentTranslations(m_container);
    if (m_scrolledDown) {
        m_floating->setText(QString());
        m_floating->setIcon(Icons::icon(Icon::arrowUpward, this, QPalette::HighlightedText));
        // The arrow has no text, so the accessible name is given separately.
        m_floating->setAccessibleName(QStringLiteral("top"));
        m_floating->setVisible(true);
    } else if (!m_listKind || m_container.read(ConfigOptions::region) == Region::other) {
        m_floating->setVisible(false);
    } else {
        const bool on = m_container.read(Preferences::autoAppsSelectionRegion).has_value();
        const QString label =
            t ? t->pages.settings.routing.generalOptions.perAppProxy.autoSelection.title() : QString();
        m_floating->setText(label);
        m_floating->setAccessibleName(label);
        m_floating->setIcon(Icons::icon(on ? Icon::toggleOn : Icon::toggleOff, this, QPalette::HighlightedText));
        m_floating->setVisible(true);
    }
    // Comes last, once the text, icon and visibility that the placing may depend on are settled.
    m_floating->place();
}

// With no start value the animation begins at the bar's current position. It passes through
// valueChanged like any scrolling, so the button changes its face once the offset falls to 300.
// The animation deletes itself when it ends, or with the page if that goes first.
void PerAppProxyPage::scrollToTop() {
    auto* animation = new QPropertyAnimation(m_list->verticalScrollBar(), "value", this);
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Tests the same flag as updateFloatingButton, so a press does what the visible face says.
void PerAppProxyPage::pressFloatingButton() {
    if (m_scrolledDown) {
        scrollToTop();
        return;
    }
    if (m_listKind)
        detach(m_container.notifier(bottomSheetsNotifierProvider).showAutoAppsSelection(*m_listKind),
               QStringLiteral("opening the automatic selection"), m_logger);
}

// Clears the automatic entries of the list in force, if automatic selection is on, and only then
// stores the new mode. An exception from the clearing ends the task before the mode is stored.
QCoro::Task<> PerAppProxyPage::changeMode(PerAppProxyMode chosen) {
    // The container and the kind are taken before the first wait and `this` is not used after it,
    // so the task does not need the page to outlive it. The kind also stays that of the old mode,
    // whose entries are to be cleared.
    ProviderContainer* container = &m_container;
    const std::optional<AppProxyMode> kind = m_listKind;
    if (container->read(Preferences::autoAppsSelectionRegion)) {
        auto clearing = container->notifier(perAppProxyProvider(kind)).clearAutoSelected();
        co_await std::move(clearing);
    }
    auto storing = container->notifier(Preferences::perAppProxyMode).update(chosen);
    co_await std::move(storing);
}

// Gives the keyboard the same effect as a click on the current row. Returning true keeps the key
// from the view's own handling; everything else goes to the base class.
bool PerAppProxyPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            toggleRow(m_list->currentIndex());
            return true;
        }
    }
    return TitlePage::eventFilter(watched, event);
}

// Sets the texts and icons, and also runs from followMode, because the chooser's title and tooltip
// depend on the mode as well as the language.
void PerAppProxyPage::retranslate(const Translations& t) {
    TitlePage::retranslate(t);
    const auto& perApp = t.pages.settings.routing.generalOptions.perAppProxy;
    m_searchButton->setIcon(Icons::icon(Icon::search, this, QPalette::WindowText));
    m_searchButton->setToolTip(toolkitSearchLabel());
    m_searchButton->setAccessibleName(toolkitSearchLabel());
    m_menuButton->setIcon(Icons::icon(Icon::moreVert, this, QPalette::WindowText));
    m_menuButton->setAccessibleName(perApp.title());
    m_importMenu->setTitle(t.common.import_());
    m_importClipboard->setText(perApp.options.import_.clipboard());
    m_importFile->setText(perApp.options.import_.file());
    m_exportMenu->setTitle(t.common.export_());
    m_exportClipboard->setText(perApp.options.export_.clipboard());
    m_exportFile->setText(perApp.options.export_.file());
    m_shareToAll->setText(perApp.options.shareToAll());
    m_clearAll->setText(perApp.options.clearAllSelections());
    m_closeSearch->setIcon(Icons::icon(Icon::close, this, QPalette::WindowText));
    m_closeSearch->setToolTip(toolkitCancelLabel());
    m_closeSearch->setAccessibleName(toolkitCancelLabel());
    m_searchField->setPlaceholderText(toolkitSearchLabel() + QStringLiteral("..."));
    m_searchField->setAccessibleName(toolkitSearchLabel());
    m_modeChooser->setText(present(m_mode, t).title);
    m_modeChooser->setIcon(Icons::icon(Icon::arrowDropDown, this, QPalette::WindowText));
    m_modeChooser->setToolTip(present(m_mode, t).message);
    m_modeChooser->setAccessibleName(present(m_mode, t).message);
    // The chooser carries the short title of the mode in force, while the menu entries carry the
    // longer messages, matched to kModes by position.
    const auto actions = m_modeMenu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions[i]->setText(present(kModes[i], t).message);
    m_hideSystem->setText(perApp.hideSysApps());
    m_engineNote->setText(perApp.engineCannotRoute());
    m_list->setAccessibleName(perApp.title());
    // The message in place of the rows was set as finished text, so it has to be set again in the
    // new language.
    if (!m_listKind)
        showAllAppsMode();
    updateFloatingButton();
}

} // namespace zelno

#include "moc_per_app_proxy_page.cpp"
