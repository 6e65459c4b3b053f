#pragma once

#include "singbox/model/service_mode.h"
#include "state/providers.h"

#include <QWidget>
#include <functional>

class QButtonGroup;

namespace zelno {

class Translations;

// The quick-settings sheet: the service mode as segments, sharing with the local network, and the chain strip.
// `openChainOptions` closes the sheet and goes to the chain page.
class QuickSettingsModal final : public QWidget {
    Q_OBJECT

public:
    QuickSettingsModal(ProviderContainer& container, std::function<void()> openChainOptions, QWidget* parent = nullptr);

private:
    void refresh();

    ProviderContainer& m_container;
    QButtonGroup* m_modes;
    ProviderSubscription<AsyncValue<std::shared_ptr<const Translations>>> m_translations;
    ProviderSubscription<ServiceMode> m_serviceMode;
};

} // namespace zelno
