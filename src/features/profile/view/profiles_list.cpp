/*
 * Follows the profiles provider and shows its value as one of three stacked pages: spinner, error
 * or list. Mouse, keyboard and outside callers meet in select() and openMenu(), which take a row,
 * check it and start the work as detached coroutines. That work can outlive the widget, so it
 * reaches back through a QPointer or a weak token instead of a plain `this`. Changed texts go to
 * the model and the delegate, then the current value is shown again.
 */
#include "features/profile/view/profiles_list.h"

#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/model/error_presenter.h"
#include "core/notification/toast_overlay.h"
#include "core/utils/detach.h"
#include "features/common/notifier/active_breakpoint_notifier.h"
#include "features/common/notifier/navigation.h"
#include "features/profile/model/profiles_list_model.h"
#include "features/profile/notifier/profile_tile_actions.h"
#include "features/profile/notifier/profiles_notifier.h"
#include "features/profile/view/profile_actions_menu.h"
#include "features/profile/view/profile_tile_delegate.h"
#include "ui/modal_overlay.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelno {

namespace {

const Logger& listLogger() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialized.
    static const Logger logger(QStringLiteral("ProfilesList"));
    return logger;
}

// Starts a profile action nobody waits for; what it raises is logged.
void startProfileAction(QCoro::Task<> task) {
    detach(std::move(task), QStringLiteral("in a profile action"), listLogger());
}

} // namespace

ProfilesList::ProfilesList(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_stack(new QStackedWidget(this))
    , m_loading(new QWidget(m_stack))
    , m_error(new QLabel(m_stack))
    , m_view(new QListView(m_stack))
    , m_model(new ProfilesListModel(this))
    , m_delegate(new ProfileTileDelegate(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    auto* spinner = new QProgressBar(m_loading);
    // An empty range turns the bar into an endless busy indicator.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 4);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    // Keeps Qt from reading markup into an error text that happens to contain angle brackets.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setProperty("role", QStringLiteral("body"));

    configureView(m_view, m_model, m_delegate);
    // Key presses go to the view itself, not to its viewport, so the filter sits on the view.
    m_view->installEventFilter(this);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_view);

    connect(m_delegate, &ProfileTileDelegate::tapped, this, [this](const QModelIndex& index) { select(index.row()); });
    connect(m_delegate, &ProfileTileDelegate::menuRequested, this,
            [this](const QModelIndex& index, const QPoint& position) { openMenu(index.row(), position); });
    // Lets the keyboard choose a tile. On some platforms a click activates an item too; select()
    // then ignores the second request while the first is still running.
    connect(m_view, &QListView::activated, this, [this](const QModelIndex& index) { select(index.row()); });

    m_translationsValue = bindTexts(container, [this](const std::shared_ptr<const Translations>& t) {
        m_translations = t;
        m_model->setTranslations(m_translations);
        m_delegate->setTranslations(m_translations);
        // Shows the value again so that an error already on screen changes language, or gets its
        // text if it came before the translations.
        showValue(m_container.read(profilesNotifierProvider));
    });
    m_profiles = container.listen(
        profilesNotifierProvider, [this](const auto*, const auto& next) { showValue(next); }, true);
}

void ProfilesList::configureView(QListView* view, ProfilesListModel* model, ProfileTileDelegate* delegate) {
    view->setObjectName(QStringLiteral("profileList"));
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalScrollBar()->setSingleStep(24);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The active profile is part of the data, not a selection of the view. The current index still
    // moves with the keyboard, and the menu key relies on it.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFrameShape(QFrame::NoFrame);
    // Without tracking, the view would see mouse moves just while a button is held, and tiles
    // would not light up under the pointer.
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    // Lays the rows out again when the view is resized, since a card's height depends on its
    // width.
    view->setResizeMode(QListView::Adjust);
    // Rows are laid out in batches between frames, so a long list opens without a stall.
    view->setLayoutMode(QListView::Batched);
    view->setBatchSize(200);
}

// An error is tested first and wins even over a value that is present. A value that is present but
// not settled, as the isData() test tells, still shows the list; if it is empty, `emptied` is held
// back so that owners do not close too early.
void ProfilesList::showValue(const AsyncValue<std::vector<ProfileEntity>>& value) {
    if (value.isError()) {
        if (m_translations)
            m_error->setText(presentShortError(*m_translations, value.error()));
        m_stack->setCurrentWidget(m_error);
        return;
    }
    if (!value.hasValue()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    m_model->setProfiles(*value.valueOrNull());
    m_stack->setCurrentWidget(m_view);
    if (value.isData() && value.valueOrNull()->empty())
        emit emptied();
}

void ProfilesList::select(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QString id = m_model->profileAt(row).id();
    // A second tap on a profile whose selection is still running is dropped. The set holds ids
    // rather than rows, because rows can shift in the meantime.
    if (m_selecting.contains(id))
        return;
    m_selecting.insert(id);
    QPointer<ProfilesList> self(this);
    // The lambda captures nothing and takes its data as parameters, which are kept in the
    // coroutine's frame; captures would die with the temporary lambda at the first suspension. The
    // container is passed by reference and must outlive the task. The toast layer is looked up
    // when asked for, and is null if there is no overlay.
    startProfileAction([](ProviderContainer& container, QString id, QPointer<ProfilesList> self) -> QCoro::Task<> {
        auto selection = profile_tile_actions::select(container, id, [self]() -> ToastLayer* {
            ToastOverlay* overlay = ToastOverlay::of(self);
            return overlay ? overlay->layer().get() : nullptr;
        });
        co_await std::move(selection);
        // The list may have been deleted during the wait, for instance with the sheet that held
        // it.
        if (self)
            self->m_selecting.remove(id);
    }(m_container, id, self));
    // Sent without waiting for the result. It comes last because a receiver may close the sheet
    // around this list.
    emit selectionStarted();
}

void ProfilesList::openMenu(int row, const QPoint& globalPosition) {
    if (row < 0 || row >= m_model->rowCount() || !m_translations)
        return;
    // A copy, because the model's rows may change while the menu is open.
    const ProfileEntity profile = m_model->profileAt(row);
    ProviderContainer& container = m_container;
    // The list holds the one strong reference, so the token expires with it, and copyShareLink()
    // can ask whether the list still exists.
    std::weak_ptr<bool> alive = m_alive;
    QPointer<ProfilesList> self(this);
    ProfileMenuActions actions{
        .update = [&container, profile] { startProfileAction(profile_tile_actions::update(container, profile)); },
        .copyLink =
            [&container, profile, alive] {
                startProfileAction(
                    profile_tile_actions::copyShareLink(container, profile, [alive] { return !alive.expired(); }));
            },
        .showQr = [&container, profile] { startProfileAction(profile_tile_actions::showShareQr(container, profile)); },
        .copyJson = [&container, profile] { startProfileAction(profile_tile_actions::exportJson(container, profile)); },
        .edit =
            [&container, profile, self] {
                // On a narrow window the list sits in a sheet, which has to go before the details
                // page opens. A breakpoint that is not known yet counts as not mobile.
                if (container.read(isMobileBreakpointProvider).value_or(false) && self)
                    closeEnclosingOverlay(self);
                container.read(navigationProvider)->go(RouteId::profileDetails, {{QStringLiteral("id"), profile.id()}});
            },
        .remove = [&container,
                   profile] { startProfileAction(profile_tile_actions::confirmDelete(container, profile)); },
    };
    popUpMenu(profileMenuItems(profile, *m_translations, actions), globalPosition, this);
}

// Opens the current tile's menu from the Menu key or Shift+F10. The position comes from the
// delegate's own rectangles, so the menu appears at the painted button and on the matching side in
// right-to-left layouts. Without a current tile the key goes on to the view.
bool ProfilesList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool menuKey =
            key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() & Qt::ShiftModifier);
        const QModelIndex current = m_view->currentIndex();
        if (menuKey && current.isValid()) {
            const QRect row = m_view->visualRect(current);
            const QRect card = m_delegate->cardRect(row, current);
            const QRect action = ProfileTileDelegate::actionRect(card, layoutDirection());
            openMenu(current.row(), m_view->viewport()->mapToGlobal(
                                        QPoint(isRightToLeft() ? action.right() + 1 : action.left(), action.bottom())));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zelno

#include "moc_profiles_list.cpp"
