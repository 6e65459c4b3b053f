#include "app/desktop_binding.h"

#include "app/first_frame_report.h"
#include "app/shell/app.h"
#include "app/zelno_application.h"
#include "features/system_tray/view/desktop_system_tray.h"
#include "features/window/view/desktop_window.h"
#include "platform/desktop_url_launcher.h"
#include "platform/keychain_secret_store.h"

namespace zelno {

DesktopBinding::DesktopBinding(ZelnoApplication& application)
    : m_application(application)
    , m_window(std::make_shared<DesktopWindow>())
    , m_tray(std::make_shared<DesktopSystemTray>()) {}

DesktopBinding::~DesktopBinding() = default;

void DesktopBinding::holdFirstFrame() {
    m_window->holdFirstFrame();
}

void DesktopBinding::releaseFirstFrame() {
    FirstFrameReport::watch(m_window->window());
    m_window->releaseFirstFrame();
}

void DesktopBinding::installUncaughtErrorHook(UncaughtErrorHook hook) {
    m_application.setUncaughtErrorHook(std::move(hook));
}

std::vector<Override> DesktopBinding::platformOverrides() {
    const QString service = QCoreApplication::applicationName();
    return {
        windowPortProvider.overrideWithValue(m_window),
        systemTrayPortProvider.overrideWithValue(m_tray),
        secretStoreProvider.overrideWith(
            [service](Ref&) -> std::shared_ptr<SecretStore> { return std::make_shared<KeychainSecretStore>(service); }),
        urlLauncherProvider.overrideWith(
            [](Ref&) -> std::shared_ptr<UrlLauncher> { return std::make_shared<DesktopUrlLauncher>(); }),
    };
}

void DesktopBinding::runApp(ProviderContainer& scope) {
    m_window->setContent(new App(scope));
}

} // namespace zelno
