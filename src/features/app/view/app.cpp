/*
 * Sets up the root widget and binds app-wide state to it. The constructor attaches the toast layer
 * to the notification controller and subscribes to the tray, the locale and the proxy port; the
 * subscriptions are members, so they last as long as the widget.
 */
#include "features/app/view/app.h"

#include "core/http_client/http_client_provider.h"
#include "core/localization/locale_preferences.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/notification/toast_overlay.h"
#include "features/settings/data/config_options.h"
#include "features/system_tray/notifier/system_tray_notifier.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace zelno {

App::App(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , m_notifications(scope.read(inAppNotificationControllerProvider)) {
    setObjectName(QStringLiteral("app"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Zel VPN"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    m_toasts = new ToastOverlay(this);
    m_notifications->attachLayer(m_toasts->layer());
    // The callback is empty because only the subscription matters: it keeps the tray notifier in
    // use.
    m_tray = scope.listen(systemTrayNotifierProvider, [](const auto*, const auto&) {});
    m_locale = scope.listen(
        localePreferencesProvider,
        [](const AppLocale*, const AppLocale& locale) { QApplication::setLayoutDirection(textDirection(locale)); },
        true);
    const auto client = scope.read(httpClientProvider);
    m_mixedPort = scope.listen(
        ConfigOptions::mixedPort,
        [client](const qint64*, const qint64& port) { client->setProxyPort(static_cast<int>(port)); }, true);
}

App::~App() {
    // Must happen here, while the overlay still exists: child widgets are deleted after this body,
    // and the shared controller may live on.
    m_notifications->detachLayer(m_toasts->layer().get());
}

} // namespace zelno
