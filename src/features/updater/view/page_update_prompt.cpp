#include "features/updater/view/page_update_prompt.h"

#include "features/updater/data/update_service.h"
#include "features/updater/view/update_dialog.h"
#include "platform/url_launcher.h"
#include "state/completion.h"
#include "ui/modal_overlay.h"

namespace zelno {

PageUpdatePrompt::PageUpdatePrompt(QWidget* page, std::shared_ptr<UrlLauncher> launcher)
    : m_page(page)
    , m_launcher(std::move(launcher)) {}

void PageUpdatePrompt::checkForUpdates(ProviderContainer& container, QWidget* page) {
    const auto service = container.read(updateServiceProvider);
    service->checkForUpdates(std::make_shared<PageUpdatePrompt>(page, container.read(urlLauncherProvider)));
}

bool PageUpdatePrompt::isShown() const {
    return m_page && m_page->isVisible();
}

QCoro::Task<> PageUpdatePrompt::showUpdate(UpdateManifest update) {
    if (!isShown())
        co_return;
    auto closed = std::make_shared<Completion<void>>();
    auto* dialog = new UpdateDialog(update, m_launcher);
    auto* overlay = new ModalOverlay(m_page->window(), dialog, ModalOverlay::Kind::dialog);
    QObject::connect(dialog, &UpdateDialog::closeRequested, overlay, &ModalOverlay::finish);
    QObject::connect(overlay, &QObject::destroyed, [closed] { closed->complete(); });
    overlay->show();
    co_await closed->wait();
}

} // namespace zelno
