/*
 * Builds the log viewer's page: pause, clear and share actions, a text filter, a level filter and
 * the list. User input goes to the notifier, and the state it publishes comes back through
 * showState, which updates the pause button, the level box, the model and the body. Widgets are
 * created without visible texts; retranslate fills them in and then calls showState, because the
 * messages there depend on the language as well.
 */
#include "features/log/view/logs_page.h"

#include "core/links/uri_utils.h"
#include "core/localization/locale_preferences.h"
#include "core/model/error_presenter.h"
#include "core/utils/detach.h"
#include "features/log/data/log_path_resolver.h"
#include "features/log/model/log_list_model.h"
#include "features/log/notifier/logs_overview_notifier.h"
#include "features/log/view/log_list_view.h"
#include "features/log/view/log_row_delegate.h"
#include "platform/url_launcher.h"
#include "ui/app_bar_button.h"
#include "ui/page_body_states.h"
#include "ui/text_binding.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr int kAppBarIconSide = 20;

} // namespace

LogsPage::LogsPage(ProviderContainer& container, bool canGoBack, QWidget* parent)
    : TitlePage(container, QStringLiteral("pages.logs.title"), canGoBack, parent)
    , m_container(container)
    , m_model(new LogListModel(this)) {
    setObjectName(QStringLiteral("logsPage"));
    m_pauseButton = new AppBarButton(QStringLiteral("pauseLogs"), kAppBarIconSide);
    // Reads the state at the moment of the click, so the button needs no paused flag of its own.
    connect(m_pauseButton, &QToolButton::clicked, this, [this] {
        auto& notifier = m_container.notifier(logsOverviewNotifierProvider);
        if (m_container.read(logsOverviewNotifierProvider).paused)
            notifier.resume();
        else
            notifier.pause();
    });
    addAppBarAction(m_pauseButton);
    m_clearButton = new AppBarButton(QStringLiteral("clearLogs"), kAppBarIconSide);
    connect(m_clearButton, &QToolButton::clicked, this, [this] {
        // clear is a coroutine: the click returns at its first wait, and the rest runs detached.
        detach(m_container.notifier(logsOverviewNotifierProvider).clear(), QStringLiteral("clearing the logs"),
               m_logger);
    });
    addAppBarAction(m_clearButton);
    m_shareButton = new AppBarButton(QStringLiteral("shareLogs"), kAppBarIconSide);
    // A click opens the menu at once; the button has no action of its own.
    m_shareButton->setPopupMode(QToolButton::InstantPopup);
    auto* shareMenu = new QMenu(m_shareButton);
    m_shareCore = shareMenu->addAction(QString(), this, &LogsPage::openLogFolder);
    m_shareApp = shareMenu->addAction(QString(), this, &LogsPage::openLogFolder);
    m_shareButton->setMenu(shareMenu);
    addAppBarAction(m_shareButton);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget(body());
    header->setObjectName(QStringLiteral("logsHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 8, 16, 8);
    headerLayout->setSpacing(12);
    m_filter = new QLineEdit(header);
    m_filter->setObjectName(QStringLiteral("logFilter"));
    m_filter->setClearButtonEnabled(true);
    // textEdited fires for the user's edits but not for setText, so restoring the filter further
    // down does not start another filtering.
    connect(m_filter, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_container.notifier(logsOverviewNotifierProvider).filterMessage(text); });
    headerLayout->addWidget(m_filter, 1);
    m_level = new QComboBox(header);
    m_level->setObjectName(QStringLiteral("logLevel"));
    // Row 0 stands for no minimum level. Its data of -1 becomes nullopt in the handler below, and
    // its text stays empty until retranslate sets it.
    m_level->addItem(QString(), -1);
    for (LogLevel level : logLevelChoices)
        m_level->addItem(QString::fromUtf8(enumName(level)), static_cast<int>(level));
    // activated fires for a choice by the user and not for setCurrentIndex, so showState can set
    // the row without sending the filter back to the notifier.
    connect(m_level, &QComboBox::activated, this, [this](int index) {
        const int level = m_level->itemData(index).toInt();
        m_container.notifier(logsOverviewNotifierProvider)
            .filterLevel(level < 0 ? std::nullopt : std::optional(static_cast<LogLevel>(level)));
    });
    headerLayout->addWidget(m_level);
    layout->addWidget(header);

    m_list = new LogListView;
    m_list->setObjectName(QStringLiteral("logList"));
    m_list->setModel(m_model);
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted.
    m_list->setItemDelegate(new LogRowDelegate(m_list));
    m_states = new PageBodyStates(QStringLiteral("logs"), m_list, body());
    layout->addWidget(m_states, 1);

    // Listening starts after the widgets are made, since showState uses the pause button, the
    // level box, the model and the body states.
    m_state = container.listen(
        logsOverviewNotifierProvider,
        [this](const LogsOverviewState*, const LogsOverviewState& next) { showState(next); }, true);
    // The notifier can outlive the page for a while and still hold the filter of the last visit,
    // so the field has to show it.
    m_filter->setText(m_container.read(logsOverviewNotifierProvider).filter);
    // The base class shows its texts before this class can.
    if (const Translations* t = currentTranslations(container))
        retranslate(*t);
}

void LogsPage::retranslate(const Translations& t) {
    TitlePage::retranslate(t);
    retranslatePause(t, m_container.read(logsOverviewNotifierProvider).paused);
    m_clearButton->setGlyph(Icon::deleteSweep);
    m_clearButton->setToolTip(t.common.clear());
    m_clearButton->setAccessibleName(t.common.clear());
    m_shareButton->setGlyph(Icon::moreVert);
    m_shareButton->setAccessibleName(t.pages.logs.shareCoreLogs());
    m_shareCore->setText(t.pages.logs.shareCoreLogs());
    m_shareApp->setText(t.pages.logs.shareAppLogs());
    m_filter->setPlaceholderText(t.common.filter());
    m_filter->setAccessibleName(t.common.filter());
    m_level->setItemText(0, t.common.all());
    m_level->setAccessibleName(t.common.all());
    m_list->setAccessibleName(t.pages.logs.title());
    // The empty-state and error texts are in the language too.
    showState(m_container.read(logsOverviewNotifierProvider));
}

// Kept apart from retranslate so that showState can switch the button on each state change without
// setting the other texts. The button names what a click will do: while paused it shows the play
// arrow and "resume".
void LogsPage::retranslatePause(const Translations& t, bool paused) {
    const QString text = paused ? t.common.resume() : t.common.pause();
    m_pauseButton->setGlyph(paused ? Icon::playArrow : Icon::pause);
    m_pauseButton->setToolTip(text);
    m_pauseButton->setAccessibleName(text);
}

void LogsPage::showState(const LogsOverviewState& state) {
    // May be null; the messages below are then empty until retranslate calls showState again.
    const Translations* t = currentTranslations(m_container);
    if (t)
        retranslatePause(*t, state.paused);
    // findData gives -1 for a level that is not among the choices. max turns that into row 0, as
    // an index of -1 would leave the box blank.
    const int levelRow = state.levelFilter ? m_level->findData(static_cast<int>(*state.levelFilter)) : 0;
    m_level->setCurrentIndex(std::max(0, levelRow));
    // Both early returns leave the model's rows alone, so the next list is applied to them as a
    // difference.
    if (state.logs.isLoading()) {
        m_states->showLoading();
        return;
    }
    if (state.logs.isError()) {
        m_states->showMessage(t ? presentShortError(*t, state.logs.error()) : QString());
        return;
    }
    // Loading and error have returned above, so there is a value to dereference.
    const QList<LogEntity>& entries = *state.logs.valueOrNull();
    // Done for an empty list too, which removes the old rows, and before showContent, so the rows
    // are in place when the list appears.
    m_model->setEntries(entries);
    if (entries.isEmpty())
        m_states->showMessage(t ? t->common.empty() : QString());
    else
        m_states->showContent();
}

// Both entries open the folder that holds the two log files.
void LogsPage::openLogFolder() {
    const QString folder = m_container.read(logPathResolverProvider).directory;
    // fromLocalFile makes a file URL of the folder; a bare path taken as a URL would have no
    // scheme.
    UriUtils::tryShareOrLaunchFile(*m_container.read(urlLauncherProvider), QUrl::fromLocalFile(folder));
}

} // namespace zelno

#include "moc_logs_page.cpp"
