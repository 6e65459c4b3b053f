#pragma once

#include "features/updater/data/update_prompt.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace zelno {

class ProviderContainer;

// Offers an update on a page: only while the page is shown, as a modal dialog over its window.
class PageUpdatePrompt final : public UpdatePrompt {
public:
    PageUpdatePrompt(ProviderContainer& container, QWidget* page);

    // Starts an update check that offers its result on `page`; not awaited, it ends on its own.
    static void checkForUpdates(ProviderContainer& container, QWidget* page);

    bool isShown() const override;
    QCoro::Task<> showUpdate(UpdateManifest update) override;

private:
    ProviderContainer* m_container;
    QPointer<QWidget> m_page;
};

} // namespace zelno
