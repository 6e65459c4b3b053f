#pragma once

#include "core/db/app_proxy_mode.h"
#include "core/logger/logger.h"
#include "core/preferences/per_app_proxy_mode.h"
#include "core/utils/region.h"
#include "features/per_app_proxy/model/per_app_list.h"
#include "ui/title_page.h"

#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QToolButton;

namespace zelno {

class AppBarButton;
class FloatingActionButton;
class PageBodyStates;
class PerAppListModel;

// The per-app proxy page: the mode chooser, a note that the engine does not route by application, the installed
// applications with a tri-state box each for the list in force, a search, a menu with import, export and clearing,
// and a floating button for the automatic selection or back to the top. In "all apps" the page says so in place of
// a list, and the chooser names the mode in force.
class PerAppProxyPage final : public TitlePage {
    Q_OBJECT

public:
    PerAppProxyPage(ProviderContainer& container, bool canGoBack, QWidget* parent = nullptr);

    PerAppListModel* model() const { return m_model; }
    QListView* list() const { return m_list; }

protected:
    void retranslate(const Translations& t) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadApps();
    void followMode(PerAppProxyMode mode);
    void takeSelection(const AsyncValue<PerAppSelection>* previous, const AsyncValue<PerAppSelection>& next);
    void deriveList();
    void showAllAppsMode();
    void setSearchMode(bool on);
    void showBusy(bool busy);
    void showAppBarActions();
    void toggleRow(const QModelIndex& index);
    void updateModeControls();
    void updateFloatingButton();
    void scrollToTop();
    void pressFloatingButton();
    QCoro::Task<> changeMode(PerAppProxyMode chosen);

    ProviderContainer& m_container;
    PerAppProxyMode m_mode = PerAppProxyMode::off;
    std::optional<AppProxyMode> m_listKind;
    std::optional<std::vector<AppPackageInfo>> m_allApps;
    std::optional<std::vector<AppPackageInfo>> m_userApps;
    std::optional<PerAppSelection> m_selection;
    bool m_hideSystemApps = false;
    bool m_scrolledDown = false;
    bool m_followingList = false;
    bool m_isBusy = false;
    QString m_searchText;

    PerAppListModel* m_model;
    AppBarButton* m_searchButton;
    AppBarButton* m_menuButton;
    QProgressBar* m_busy;
    QMenu* m_menu;
    QMenu* m_importMenu;
    QMenu* m_exportMenu;
    QAction* m_importClipboard;
    QAction* m_importFile;
    QAction* m_exportClipboard;
    QAction* m_exportFile;
    QAction* m_shareToAll;
    QAction* m_clearAll;
    QWidget* m_searchRow;
    AppBarButton* m_closeSearch;
    QLineEdit* m_searchField;
    QWidget* m_controls;
    QToolButton* m_modeChooser;
    QMenu* m_modeMenu;
    QToolButton* m_hideSystem;
    QLabel* m_engineNote;
    QListView* m_list;
    PageBodyStates* m_states;
    FloatingActionButton* m_floating;

    ProviderSubscription<PerAppProxyMode> m_modeSubscription;
    ProviderSubscription<AsyncValue<PerAppSelection>> m_selectionSubscription;
    ProviderSubscription<bool> m_loadingSubscription;
    ProviderSubscription<Region> m_regionSubscription;
    ProviderSubscription<std::optional<Region>> m_autoRegionSubscription;
    const Logger m_logger = Logger::forType<PerAppProxyPage>();
};

} // namespace zelno
