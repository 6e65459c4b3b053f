/*
 * Connects the start-up to the real desktop. The constructor makes the window and the tray, and
 * platformOverrides() hands them to the providers together with the other platform services.
 * runApp() puts the app into the window, while refuseStart() shows a window of its own instead.
 * terminate() tells these states apart by m_refusal and m_scope and remembers a request that comes
 * before either is set.
 */
#include "app/desktop_binding.h"

#include "app/deep_links/link_inbox.h"
#include "app/feature_composition.h"
#include "app/first_frame_report.h"
#include "app/route_report.h"
#include "app/router/router_notifier.h"
#include "app/shell/app.h"
#include "app/start_refusal_window.h"
#include "app/zelno_application.h"
#include "core/utils/detach.h"
#include "features/system_tray/view/desktop_system_appearance.h"
#include "features/system_tray/view/desktop_system_tray.h"
#include "features/window/notifier/window_notifier.h"
#include "features/window/view/desktop_window.h"
#include "platform/auto_start_port.h"
#include "platform/desktop_clipboard.h"
#include "platform/desktop_file_dialogs.h"
#include "platform/desktop_url_launcher.h"
#include "platform/keychain_secret_store.h"
#include "platform/linux/desktop_system_proxy.h"
#include "platform/linux/termination_signal.h"
#include "platform/process_exit.h"
#include "state/completion.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include "app/deep_links/windows/windows_url_scheme_registrar.h"
#include "features/auto_start/windows/windows_auto_start.h"
#else
#include "app/deep_links/xdg_url_scheme_registrar.h"
#include "features/auto_start/data/xdg_auto_start.h"
#endif

namespace zelno {

namespace {

std::shared_ptr<AutoStartPort> platformAutoStart() {
#ifdef Q_OS_WIN
    return std::make_shared<WindowsAutoStart>();
#else
    return std::make_shared<XdgAutoStart>(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
#endif
}

std::shared_ptr<UrlSchemeRegistrar> platformUrlSchemes(const QString& executable) {
#ifdef Q_OS_WIN
    return std::make_shared<WindowsUrlSchemeRegistrar>(executable);
#else
    // findExecutable() gives an empty path where xdg-mime is not installed, and the registrar then
    // stops after writing its entry. The launcher starts the program detached, so registration
    // does not hold up the app.
    return std::make_shared<XdgUrlSchemeRegistrar>(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), executable,
        QStandardPaths::findExecutable(QStringLiteral("xdg-mime")),
        [](const QString& program, const QStringList& arguments) { QProcess::startDetached(program, arguments); });
#endif
}

} // namespace

// Keeps only a reference to the application, which must outlive the binding.
DesktopBinding::DesktopBinding(QApplication& application, std::shared_ptr<LinkInbox> links)
    : m_application(application)
    , m_window(std::make_shared<DesktopWindow>())
    , m_tray(std::make_shared<DesktopSystemTray>())
    , m_links(std::move(links)) {
#ifndef Q_OS_WIN
    // The callback captures this. m_termination is the last member declared and so the first
    // destroyed, before the members that terminate() reads.
    m_termination = std::make_unique<TerminationSignal>([this] { terminate(); });
#endif
}

DesktopBinding::~DesktopBinding() = default;

void DesktopBinding::holdFirstFrame() {
    m_window->holdFirstFrame();
}

void DesktopBinding::releaseFirstFrame() {
    // The watch is set up before the release, so that it is in place when the first frame can
    // appear.
    FirstFrameReport::watch(m_window->window());
    m_window->releaseFirstFrame();
}

void DesktopBinding::installUncaughtErrorHook(UncaughtErrorHook hook) {
    // Only the app's own application object routes uncaught errors; a test's plain one has nowhere to put them.
    if (auto* application = qobject_cast<ZelnoApplication*>(&m_application))
        application->setUncaughtErrorHook(std::move(hook));
}

std::vector<Override> DesktopBinding::platformOverrides() {
    const QString service = QCoreApplication::applicationName();
    const QString executable = QCoreApplication::applicationFilePath();
    // The window is passed as a value so that the providers and this binding act on the same
    // object. The secret store and the entries after it are passed as factories, which make their
    // object later.
    std::vector<Override> overrides{
        windowPortProvider.overrideWithValue(m_window),
        systemTrayPortProvider.overrideWithValue(m_tray),
        systemAppearancePortProvider.overrideWithValue(std::make_shared<DesktopSystemAppearance>()),
        appExitPortProvider.overrideWithValue(std::make_shared<ProcessExit>()),
        autoStartPortProvider.overrideWithValue(platformAutoStart()),
        executablePathProvider.overrideWithValue(executable),
        urlSchemeRegistrarProvider.overrideWithValue(platformUrlSchemes(executable)),
        linkInboxProvider.overrideWithValue(m_links),
        secretStoreProvider.overrideWith(
            [service](Ref&) -> std::shared_ptr<SecretStore> { return std::make_shared<KeychainSecretStore>(service); }),
        urlLauncherProvider.overrideWith(
            [](Ref&) -> std::shared_ptr<UrlLauncher> { return std::make_shared<DesktopUrlLauncher>(); }),
        clipboardPortProvider.overrideWith(
            [](Ref&) -> std::shared_ptr<ClipboardPort> { return std::make_shared<DesktopClipboard>(); }),
        fileDialogPortProvider.overrideWith(
            [](Ref&) -> std::shared_ptr<FileDialogPort> { return std::make_shared<DesktopFileDialogs>(); }),
    };
#ifndef Q_OS_WIN
    // On Windows this binding leaves the provider as it is. The environment is read inside the
    // factory, not while this list is built.
    overrides.push_back(systemProxyPortProvider.overrideWith([](Ref&) -> std::shared_ptr<SystemProxyPort> {
        return std::make_shared<DesktopSystemProxy>(DesktopSystemProxy::setupFromEnvironment());
    }));
#endif
    return overrides;
}

void DesktopBinding::runApp(ProviderContainer& scope) {
    m_window->setContent(new App(scope, featureComposition()));
    RouteReport::watch(*scope.read(routerNotifierProvider));
    // Set only once the content is in the window: from here on terminate() can exit through the
    // window notifier, and a request that came earlier is carried out now. The scope is borrowed,
    // so it must live as long as a termination request can arrive.
    m_scope = &scope;
    if (m_terminationPending)
        terminate();
}

// Finishes only when the refusal window reports that it was closed. Fonts, theme and layout
// direction are set before the window is made, so it is built with its final look.
QCoro::Task<> DesktopBinding::refuseStart(StartRefusal refusal) {
    AppTheme::registerFontFamilies();
    AppTheme::apply(
        m_application,
        AppTheme(AppThemeMode::system, AppTheme::fontFamilyFor(refusal.locale)).active(App::systemIsDark()));
    auto closed = std::make_shared<Completion<void>>();
    QApplication::setLayoutDirection(textDirection(refusal.locale));
    m_refusal = new StartRefusalWindow(refusal);
    // Connected before show() and before the close for a pending termination, so a window closed
    // at once still ends the wait. The callback shares ownership of the completion and can run
    // even if this coroutine is gone.
    QObject::connect(m_refusal, &StartRefusalWindow::closed, [closed] { closed->complete(); });
    m_refusal->show();
    if (m_terminationPending)
        m_refusal->close();
    co_await closed->wait();
}

// Remembers the request only while there is neither a refusal window nor a scope; whichever of
// refuseStart() and runApp() comes next then acts on it. Once the refusal window is deleted, its
// QPointer is null and the scope decides.
void DesktopBinding::terminate() {
    if (m_refusal) {
        m_refusal->close();
        return;
    }
    if (!m_scope) {
        m_terminationPending = true;
        return;
    }
    // This function is a plain callback and cannot await the exit task, so the task runs detached.
    detach(m_scope->notifier(windowNotifierProvider).exit(), QStringLiteral("exiting on SIGTERM"));
}

void DesktopBinding::showWindow() {
    m_window->show(true);
}

} // namespace zelno
