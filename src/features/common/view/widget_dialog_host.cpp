/*
 * Turns dialog and sheet requests into modal overlays on the root widget and lets the caller await
 * their end. The request's variant index selects the content factory, and the coroutine then
 * suspends on a shared Completion that an overlay signal or the dialog's close callback fulfils.
 * showDialog() brings back an answer, while showSheet() reports only that the sheet has closed.
 */
#include "features/common/view/widget_dialog_host.h"

#include "core/localization/locale_preferences.h"
#include "state/completion.h"
#include "ui/modal_overlay.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace zelno {

namespace {

std::shared_ptr<const Translations> translationsOf(ProviderContainer& container) {
    const auto state = container.read(translationsProvider);
    if (const auto* loaded = state.valueOrNull())
        return *loaded;
    return std::make_shared<const Translations>();
}

// The branch is chosen at compile time for each alternative. The final else takes whatever is not
// named above, so a new sheet kind without its own branch would get the auto-selection title.
QString sheetTitle(const SheetRequest& request, const Translations& t) {
    return std::visit(
        [&](const auto& r) -> QString {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, sheet::AddProfile>)
                return t.pages.profiles.add();
            else if constexpr (std::is_same_v<R, sheet::QuickSettings>)
                return t.pages.home.quickSettings();
            else if constexpr (std::is_same_v<R, sheet::ProfilesOverview>)
                return t.pages.profiles.title();
            else if constexpr (std::is_same_v<R, sheet::PredefinedRules>)
                return t.pages.settings.routing.predefinedRules.title();
            else
                return t.pages.settings.routing.generalOptions.perAppProxy.autoSelection.title();
        },
        request);
}

} // namespace

WidgetDialogHost::WidgetDialogHost(QWidget* root, ProviderContainer& container, DialogContents dialogs,
                                   SheetContents sheets)
    : m_root(root)
    , m_container(container)
    , m_dialogs(std::move(dialogs))
    , m_sheets(std::move(sheets)) {}

QCoro::Task<DialogAnswer> WidgetDialogHost::showDialog(DialogRequest request) {
    const auto content = m_dialogs.find(request.index());
    // m_root becomes null when the root widget is destroyed, and there is then nothing to cover;
    // the caller gets an answer instead of waiting.
    if (!m_root || content == m_dialogs.end())
        co_return DialogAnswer::dismissed();
    auto done = std::make_shared<Completion<DialogAnswer>>();
    // A shared slot, because the close callback has to exist before the overlay: the content is
    // built first and receives the callback, and the overlay that takes the content is stored here
    // afterwards.
    auto overlay = std::make_shared<QPointer<ModalOverlay>>();
    DialogClose close = [done, overlay](DialogAnswer answer) {
        // The first answer wins. It is recorded before finish() closes the overlay, so neither a
        // second call nor a later dismissal can replace it.
        if (!done->isDone())
            done->complete(std::move(answer));
        if (*overlay)
            (*overlay)->finish();
    };
    // Held in the coroutine frame, like the request taken by value, so the references given to the
    // content stay valid while the dialog is awaited.
    const auto translations = translationsOf(m_container);
    QWidget* panel = content->second(request, *translations, close, m_container);
    *overlay = new ModalOverlay(m_root, panel, ModalOverlay::Kind::dialog);
    // Forgotten first thing while it is destroyed: a content that closes from its own destroyed handler must not
    // reach a half-destroyed overlay.
    QObject::connect(*overlay, &QObject::destroyed, [overlay] { *overlay = nullptr; });
    // A dismissal has to complete the wait as well, or the caller would stay suspended.
    QObject::connect(*overlay, &ModalOverlay::dismissed, [done] {
        if (!done->isDone())
            done->complete(DialogAnswer::dismissed());
    });
    DialogAnswer answer = co_await done->wait();
    co_return answer;
}

QCoro::Task<> WidgetDialogHost::showSheet(SheetRequest request) {
    if (!m_root)
        co_return;
    const auto translations = translationsOf(m_container);
    auto* sheet = new QFrame;
    sheet->setObjectName(QStringLiteral("sheet"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(24, 12, 24, 24);
    layout->setSpacing(16);
    auto* handle = new QFrame(sheet);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setFixedSize(32, 4);
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    const auto content = m_sheets.find(request.index());
    if (content != m_sheets.end()) {
        // The content sizes the sheet: a floor would leave an empty band below a short page.
        layout->addWidget(content->second(request, m_container), 1);
    } else {
        auto* title = new QLabel(sheetTitle(request, *translations), sheet);
        title->setProperty("role", QStringLiteral("headline"));
        layout->addWidget(title);
        layout->addStretch(1);
        sheet->setMinimumHeight(isScrollControlled(request) ? 320 : 220);
    }
    auto done = std::make_shared<Completion<bool>>();
    auto* overlay = new ModalOverlay(m_root, sheet, ModalOverlay::Kind::sheet);
    // A sheet has no answer to return, so this listens to closed and makes no difference between
    // finishing and dismissing.
    QObject::connect(overlay, &ModalOverlay::closed, [done] {
        if (!done->isDone())
            done->complete(true);
    });
    co_await done->wait();
}

} // namespace zelno
