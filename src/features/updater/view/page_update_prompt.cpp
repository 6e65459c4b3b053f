/*
 * Ties the update check to a page: starts it, shows the offer through the dialog notifier and
 * opens the download link if the user accepts.
 */
#include "features/updater/view/page_update_prompt.h"

#include "features/common/data/dialog_notifier.h"
#include "features/updater/data/update_service.h"
#include "platform/url_launcher.h"

#include <QUrl>

namespace zelno {

PageUpdatePrompt::PageUpdatePrompt(ProviderContainer& container, QWidget* page)
    : m_container(&container)
    , m_page(page) {}

void PageUpdatePrompt::checkForUpdates(ProviderContainer& container, QWidget* page) {
    const auto service = container.read(updateServiceProvider);
    // The running check holds the prompt through the shared pointer. Dropping the returned task
    // does not stop it, as QCoro tasks start at once.
    service->checkForUpdates(std::make_shared<PageUpdatePrompt>(container, page));
}

bool PageUpdatePrompt::isShown() const {
    // The QPointer turns null when the page is deleted, which can happen while the check waits for
    // the network.
    return m_page && m_page->isVisible();
}

QCoro::Task<> PageUpdatePrompt::showUpdate(UpdateManifest update) {
    if (!isShown())
        co_return;
    // Copied to a local, like the link, so nothing after the wait reads this object's members.
    ProviderContainer* container = m_container;
    const QUrl link(update.downloadUrl);
    const bool download =
        co_await container->notifier(dialogNotifierProvider).showUpdate(update.latestVersion, update.releaseNotes);
    const auto launcher = container->read(urlLauncherProvider);
    // The check offers https links only; the scheme is checked again here, right where the link leaves the app.
    if (download && launcher && link.scheme() == u"https" && launcher->canLaunch(link))
        launcher->launch(link);
}

} // namespace zelno
