#pragma once

#include "core/logger/logger.h"
#include "features/log/model/logs_overview_state.h"
#include "ui/title_page.h"

class QComboBox;
class QLineEdit;

namespace zelno {

class AppBarButton;
class LogListModel;
class PageBodyStates;
class LogListView;

// The log viewer: pause or resume, clear and the log folder in the app bar; a filter field and a level choice above
// the entries, newest at the bottom.
class LogsPage final : public TitlePage {
    Q_OBJECT

public:
    LogsPage(ProviderContainer& container, bool canGoBack, QWidget* parent = nullptr);

    LogListModel* model() const { return m_model; }
    LogListView* list() const { return m_list; }

protected:
    void retranslate(const Translations& t) override;

private:
    void showState(const LogsOverviewState& state);
    void retranslatePause(const Translations& t, bool paused);
    void openLogFolder();

    ProviderContainer& m_container;
    LogListModel* m_model;
    LogListView* m_list;
    AppBarButton* m_pauseButton;
    AppBarButton* m_clearButton;
    AppBarButton* m_shareButton;
    QAction* m_shareCore;
    QAction* m_shareApp;
    QLineEdit* m_filter;
    QComboBox* m_level;
    PageBodyStates* m_states;
    ProviderSubscription<LogsOverviewState> m_state;
    const Logger m_logger = Logger::forType<LogsPage>();
};

} // namespace zelno
