/*
 * Shows one of three pages, chosen from provider state: the waiting view while an add runs,
 * otherwise the options or the manual form. Buttons do not switch pages themselves; they call
 * notifiers, whose changes come back through the subscriptions to showState. Clipboard text, a
 * picked file and a link end in the same addClipboard call, the form in addManual. The
 * translations are bound before the page subscriptions, since showState may build a new form that
 * needs them.
 */
#include "features/profile/view/add_profile_modal.h"

#include "core/localization/locale_preferences.h"
#include "core/localization/translations.h"
#include "core/logger/logger.h"
#include "core/utils/detach.h"
#include "features/common/data/dialog_notifier.h"
#include "features/common/data/dialog_request.h"
#include "features/common/notifier/active_breakpoint_notifier.h"
#include "features/common/view/widget_dialog_host.h"
#include "features/profile/model/profile_file.h"
#include "features/profile/notifier/add_profile_notifier.h"
#include "features/profile/notifier/free_switch_notifier.h"
#include "features/profile/view/add_profile_manual.h"
#include "features/profile/view/add_profile_options.h"
#include "features/profile/view/profile_loading.h"
#include "platform/clipboard_port.h"
#include "ui/modal_overlay.h"
#include "ui/toggle_switch.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace zelno {

namespace {

// Both are used only to work out the preferred width: a 500 px window gives 500 - 48 = 452, a
// window of 640 px or more gives 592.
constexpr int kSheetMaxWidth = 640;
constexpr int kSheetSideMargins = 48;

const Logger& sheetLogger() {
    static const Logger logger(QStringLiteral("AddProfileModal"));
    return logger;
}

// Starts an add nobody waits for; what it raises is logged.
void startAdd(QCoro::Task<> task) {
    detach(std::move(task), QStringLiteral("adding a profile"), sheetLogger());
}

} // namespace

AddProfileModal::AddProfileModal(ProviderContainer& container, std::optional<QString> link, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_stack(new QStackedWidget(this))
    , m_options(new AddProfileOptions(m_stack))
    , m_manual(makeManual())
    , m_loading(new ProfileLoading(m_stack)) {
    m_stack->addWidget(m_options);
    m_stack->addWidget(m_manual);
    m_stack->addWidget(m_loading);
    // No layout of its own: the sheet asks a layout for its height, and a stacked layout answers with its tallest
    // page; this widget answers with the page shown.
    QSizePolicy policy = sizePolicy();
    // Without this flag hasHeightForWidth() is false for a widget with no layout, and a parent
    // layout would not ask heightForWidth at all.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    connect(m_options->clipboardButton(), &QToolButton::clicked, this, [this] {
        // The lambda captures nothing and takes its values as parameters, because parameters are
        // copied into the coroutine's frame while captures would go with the temporary lambda at
        // the first suspension. The sheet may be gone when the text arrives, hence the QPointer
        // and its check.
        [](ProviderContainer& container, QPointer<AddProfileModal> self) -> QCoro::Task<> {
            auto reading = container.read(clipboardPortProvider)->text();
            const std::optional<QString> text = co_await std::move(reading);
            if (self)
                self->addText(text.value_or(QString()));
        }(m_container, this);
    });
    connect(m_options->fileButton(), &QToolButton::clicked, this, &AddProfileModal::pickFile);
    connect(m_options->manualButton(), &QToolButton::clicked, this,
            [this] { m_container.notifier(addProfilePageNotifierProvider).goManual(); });
    connect(m_options->freeSwitch(), &ToggleSwitch::toggled, this,
            [this](bool on) { m_container.notifier(freeSwitchNotifierProvider).onChange(on); });
    connect(m_options->helpButton(), &QPushButton::clicked, this,
            [this] { m_container.notifier(dialogNotifierProvider).showNoActiveProfile(); });
    // Dropping the notifier cancels the pending download; it comes back idle.
    connect(m_loading, &ProfileLoading::cancelRequested, this,
            [this] { m_container.invalidate(addProfileNotifierProvider); });

    m_translations = bindTexts(container, [this](const std::shared_ptr<const Translations>& t) {
        m_translationsShown = t;
        m_options->retranslate(*t);
        m_manual->retranslate(*t);
        m_loading->retranslate(*t);
    });
    m_page = container.listen(
        addProfilePageNotifierProvider, [this](const auto*, const auto&) { showState(); }, true);
    // The switch's own toggles come back through here too, so the free area follows the notifier's
    // value and not the click.
    m_free = container.listen(
        freeSwitchNotifierProvider, [this](const bool*, const bool& on) { m_options->setFreeShown(on); }, true);
    // As long as the breakpoint is not known, the buttons get their larger, non-mobile form.
    m_mobile = container.listen(
        isMobileBreakpointProvider,
        [this](const auto*, const std::optional<bool>& mobile) { m_options->setMobile(mobile.value_or(false)); }, true);
    m_add = container.listen(
        addProfileNotifierProvider,
        [this](const AsyncValue<bool>* previous, const AsyncValue<bool>& next) {
            showState();
            // Only an add seen finishing here closes the sheet: the notifier keeps an earlier sheet's success for
            // a while, and it arrives first, with no previous value, when this sheet opens.
            const bool succeeded = next.isData() && *next.valueOrNull();
            // Loading to true closes the sheet; true to true, or true with no previous value, does
            // not. The closing waits for the event loop, so the overlay is not closed from inside
            // this callback, and it is dropped if the sheet is destroyed first.
            const bool wasSucceeded = previous && previous->isData() && *previous->valueOrNull();
            if (previous && succeeded && !wasSucceeded)
                QTimer::singleShot(0, this, [this] { closeEnclosingOverlay(this); });
        },
        true);

    // Read once, at opening: a link that meets a running add is dropped, not queued.
    const bool loadingAtStart = m_container.read(addProfileNotifierProvider).isLoading();
    if (link && !loadingAtStart) {
        // The text is copied into the lambda because link is gone once the constructor returns.
        // Destroying the sheet cancels the timer; the visibility check covers a sheet that is
        // closed but not yet destroyed.
        QTimer::singleShot(linkDelay, this, [this, text = *link] {
            if (isVisible())
                startAdd(m_container.notifier(addProfileNotifierProvider).addClipboard(text));
        });
    }
}

// First runs in the constructor's initialiser list, so it may use only members declared before
// m_manual. The connections are made here because each replacement form needs them again.
AddProfileManual* AddProfileModal::makeManual() {
    auto* manual = new AddProfileManual(m_stack);
    connect(manual, &AddProfileManual::closeRequested, this,
            [this] { m_container.notifier(addProfilePageNotifierProvider).goOptions(); });
    connect(manual, &AddProfileManual::submitted, this, [this](QString url, UserOverride userOverride) {
        startAdd(m_container.notifier(addProfileNotifierProvider).addManual(std::move(url), userOverride));
    });
    return manual;
}

QWidget* AddProfileModal::currentPage() const {
    return m_stack->currentWidget();
}

QSize AddProfileModal::sizeHint() const {
    if (m_stack->currentWidget() == m_manual)
        return m_manual->sizeHint();
    // A sheet without a window around it is its own window(); its current width says nothing about
    // the room available, so the maximum is used instead.
    const QWidget* top = window();
    const int windowWidth = top && top != this ? top->width() : kSheetMaxWidth;
    const int width = std::min(windowWidth, kSheetMaxWidth) - kSheetSideMargins;
    return {width, m_options->heightForWidth(width)};
}

void AddProfileModal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // With no layout to do it, the stack keeps its old size unless it is resized here.
    m_stack->setGeometry(rect());
}

QSize AddProfileModal::minimumSizeHint() const {
    return m_stack->currentWidget()->minimumSizeHint();
}

int AddProfileModal::heightForWidth(int width) const {
    // The waiting view takes the options page's place at its height: the sheet does not jump while an add runs.
    const QWidget* page = m_stack->currentWidget() == m_loading ? m_options : m_stack->currentWidget();
    // A page whose height does not depend on its width answers with its size hint, whatever width
    // was asked for.
    return page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height();
}

// A running add wins over the chosen page, so the waiting view replaces the form as well as the
// options.
void AddProfileModal::showState() {
    QWidget* page = m_options;
    if (m_container.read(addProfileNotifierProvider).isLoading())
        page = m_loading;
    else if (m_container.read(addProfilePageNotifierProvider) == AddProfilePages::manual)
        page = m_manual;
    // True only on the change to the form: a further notification while it is open must not throw
    // away what was typed. Coming back from the waiting view counts as such a change.
    const bool formShown = page == m_manual && m_stack->currentWidget() != m_manual;
    if (formShown) {
        // The form starts empty each time it is shown.
        m_stack->removeWidget(m_manual);
        // removeWidget takes the page out of the stack but does not delete it. A pointer obtained
        // from manual() earlier refers to the old form from here on.
        m_manual->deleteLater();
        m_manual = makeManual();
        if (m_translationsShown)
            m_manual->retranslate(*m_translationsShown);
        m_stack->addWidget(m_manual);
        page = m_manual;
    }
    m_stack->setCurrentWidget(page);
    // It starts on its first field too, as a dialog's form does; the close button is a Shift+Tab away.
    if (formShown)
        m_manual->nameField()->setFocus(Qt::OtherFocusReason);
    // The new page can give other size answers, and the surrounding layout asks again only when
    // told.
    updateGeometry();
}

void AddProfileModal::pickFile() {
    // One dialog at a time. The QPointer becomes null when the dialog deletes itself on closing,
    // which allows the next one.
    if (m_fileDialog)
        return;
    auto* dialog = new QFileDialog(window(), QString(), QString(), QStringLiteral("Profiles (*.txt *.json)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    m_fileDialog = dialog;
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        // An exception must not leave a slot, as Qt does not support throwing through signal
        // delivery. A result without text adds nothing.
        try {
            if (auto text = readProfileFile(path))
                addText(std::move(*text));
        } catch (const ProfileFileEncodingError& error) {
            sheetLogger().error(QStringLiteral("the picked file was not added: ") +
                                QString::fromStdString(error.what()));
        }
    });
    // Returns at once instead of blocking; the chosen path arrives later through fileSelected, and
    // cancelling leaves the sheet as it was.
    dialog->open();
}

void AddProfileModal::addText(QString text) {
    startAdd(m_container.notifier(addProfileNotifierProvider).addClipboard(std::move(text)));
}

} // namespace zelno

#include "moc_add_profile_modal.cpp"
