#pragma once

#include "core/localization/app_locale.h"
#include "state/async_value.h"
#include "state/provider_container.h"

#include <QWidget>
#include <memory>

namespace zelno {

class InAppNotificationController;
class ToastOverlay;

// The root component, the window's content: the application's page area with the toast layer over it. While it
// exists the toasts have somewhere to show, the tray stays alive, the layout follows the language's direction and
// the HTTP client's proxy port follows the "mixed-port" option.
class App final : public QWidget {
    Q_OBJECT

public:
    explicit App(ProviderContainer& scope, QWidget* parent = nullptr);
    ~App() override;

private:
    std::shared_ptr<InAppNotificationController> m_notifications;
    ToastOverlay* m_toasts = nullptr;
    ProviderSubscription<AsyncValue<bool>> m_tray;
    ProviderSubscription<AppLocale> m_locale;
    ProviderSubscription<qint64> m_mixedPort;
};

} // namespace zelno
