/*
 * Takes the application from nothing to a running root component. run() awaits lazyBootstrap(),
 * which builds the root container, goes through the start-up steps in a fixed order and gives the
 * binding a child scope. An exception from a required step ends the sequence; run() catches it,
 * reports it to the uncaught-error hook and, where the failure has a refusal, lets the binding
 * show it. m_uncaughtErrorHook and m_preferencesRead tell that failure path how far the start had
 * come. Later steps rely on what earlier ones loaded, so their order matters.
 */
#include "app/bootstrap.h"

#include "app/notification_core_error_toast.h"
#include "app/step_runner.h"
#include "core/app_info/app_info.h"
#include "core/app_info/environment.h"
#include "core/db/db_provider.h"
#include "core/directories/app_directories.h"
#include "core/directories/writable_folder.h"
#include "core/localization/catalogue_store.h"
#include "core/localization/device_locale.h"
#include "core/localization/locale_preferences.h"
#include "core/logger/logger_controller.h"
#include "core/preferences/background_io.h"
#include "core/preferences/debug_mode_notifier.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_migration.h"
#include "core/utils/detach.h"
#include "features/auto_start/notifier/auto_start_notifier.h"
#include "features/chain/notifier/chain_profile_notifier.h"
#include "features/common/data/dialog_notifier.h"
#include "features/connection/data/system_proxy_service.h"
#include "features/log/data/log_path_resolver.h"
#include "features/log/data/log_repository.h"
#include "features/profile/data/active_profile.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/settings/data/config_options.h"
#include "features/system_tray/notifier/system_tray_notifier.h"
#include "features/window/notifier/window_notifier.h"
#include "platform/system_tray_port.h"
#include "quorvelcore/core_log_level_option.h"
#include "quorvelcore/quorvel_core_service.h"

namespace zelno {

namespace {

using namespace std::chrono_literals;

// Logs the failure under its own message and then rethrows the same exception, so the step that
// awaits this still fails. The preferences come in by value: the coroutine owns its share of them
// across every suspension.
QCoro::Task<> migratePreferences(std::shared_ptr<SharedPreferences> preferences) {
    std::exception_ptr failure;
    try {
        PreferencesMigration migration(std::move(preferences));
        co_await migration.migrate();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::bootstrap().error(QStringLiteral("preferences migration failed"), describeError(failure));
    std::rethrow_exception(failure);
}

// The step operations are named before they are awaited: GCC 12 destroys a lambda made inside a co_await expression
// twice.
template <typename P>
QCoro::Task<typename P::Value::value_type> requiredProvider(QString name, ProviderContainer& container,
                                                            const P& provider) {
    // Both captures are references, and so are the coroutine's own parameters. They stay valid
    // because the callers await the task in the expression that creates it: even a temporary such
    // as chainProfileNotifierProvider(ChainType::unblocker) lives until that await is over.
    StepRunner::Operation<typename P::Value::value_type> operation = [&container, &provider] {
        return container.future(provider);
    };
    co_return co_await StepRunner::init(std::move(name), std::move(operation));
}

template <typename P>
QCoro::Task<std::optional<typename P::Value::value_type>> toleratedProvider(QString name, ProviderContainer& container,
                                                                            const P& provider, Millis limit) {
    // Settled: a tolerated step fails on ordinary starts (no tray), and then nothing is thrown.
    StepRunner::SettledOperation<typename P::Value::value_type> operation = [&container, &provider, limit] {
        return container.settled(provider, limit);
    };
    co_return co_await StepRunner::safeInitSettled(std::move(name), std::move(operation));
}

// A damaged database was set aside when it opened: the user learns what happened and where the old file is.
QCoro::Task<> tellOfASetAsideDatabase(ProviderContainer* scope) {
    // lazyBootstrap detaches this coroutine, and the scope is used again after each await, so the
    // scope must outlive it. Bootstrap owns that scope in m_scope.
    const auto db = scope->read(dbProvider);
    // Named before the await for the same reason as the step operations: no lambda is made inside
    // a co_await expression.
    auto asking = db->run([](DbSession& session) { return session.setAsideFile(); });
    const QString aside = co_await std::move(asking);
    // An empty path means that no file was set aside, which ends the matter without a log line or
    // a dialog.
    if (aside.isEmpty())
        co_return;
    Logger::bootstrap().warning(QStringLiteral("the damaged database was moved to [") + aside + u']');
    const auto translations = co_await scope->future(translationsProvider);
    QString title = translations->text(QStringLiteral("errors.database.damaged.title"));
    QString message =
        translations->text(QStringLiteral("errors.database.damaged.message"), {{QStringLiteral("path"), aside}});
    co_await scope->notifier(dialogNotifierProvider).showOk(std::move(title), std::move(message));
}

// Before anything is written: the folders the app writes in take new files, and the database is one this version
// knows. Either failing, every later start would fail alike until the user acts.
QCoro::Task<> checkDataFolder(QString dataFolder, QString configsFolder) {
    // The lambda holds its own copies of both paths, as it runs on another thread. The returned
    // true carries no meaning and is dropped; a failed check can only show itself as an exception.
    auto checking = onIoThread<bool>([dataFolder, configsFolder] {
        requireWritableFolder(dataFolder);
        requireWritableFolder(configsFolder);
        Db::requireKnownSchema(Db::filePathIn(dataFolder));
        return true;
    });
    co_await std::move(checking);
}

QString enabledText(bool enabled) {
    return enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

} // namespace

Bootstrap::Bootstrap(AppBinding& binding)
    : m_binding(binding) {}

// Members are destroyed in reverse order of declaration: m_scope first, then m_observer, which it
// points at, then the m_activeProxy subscription, and m_root after all of these. Reordering the
// fields in the class could leave the child scope with a dead parent or observer.
Bootstrap::~Bootstrap() = default;

std::vector<Override> Bootstrap::rootOverrides() {
    std::vector<Override> overrides{environmentProvider.overrideWithValue(Environment::dev)};
    // The loop keeps the returned vector alive until it ends, so its entries can be moved out.
    for (Override& port : m_binding.platformOverrides())
        overrides.push_back(std::move(port));
    overrides.push_back(coreErrorToastProvider.overrideWith([](Ref& ref) -> std::shared_ptr<CoreErrorToast> {
        return std::make_shared<NotificationCoreErrorToast>(ref.read(inAppNotificationControllerProvider));
    }));
    // The core's log listeners ask for the level the user stored.
    overrides.push_back(
        coreLogLevelOptionProvider.overrideWith([](Ref& ref) { return ref.watch(ConfigOptions::logLevel); }));
    return overrides;
}

QCoro::Task<bool> Bootstrap::run() {
    // Kept outside the try block because a catch handler may not contain co_await, and showing the
    // refusal has to be awaited.
    std::exception_ptr failure;
    try {
        co_await lazyBootstrap();
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // The hook is still empty if the start failed before lazyBootstrap assigned it. The stack
    // trace is left empty, as an exception_ptr offers none.
    if (m_uncaughtErrorHook)
        m_uncaughtErrorHook(failure, {});
    const AppLocale locale = refusalLocale();
    // Built straight from the catalogue store and not through translationsProvider, since the
    // start may have failed before that provider's step or even before the container existed.
    const auto translations = CatalogueStore::shared().build(locale);
    if (translations) {
        // A failure for which startRefusalOf gives nothing opens no window; run() then just
        // returns false.
        if (auto refusal = startRefusalOf(failure, locale, **translations))
            co_await m_binding.refuseStart(std::move(*refusal));
    }
    co_return false;
}

QCoro::Task<> Bootstrap::lazyBootstrap() {
    m_binding.holdFirstFrame();
    LoggerController::preInit();
    Logger::installFrameworkErrorHook();
    // Kept in a member as well as handed to the binding, so run() reports a failed start through
    // the same function that receives the toolkit's uncaught errors.
    m_uncaughtErrorHook = [](std::exception_ptr error, const QString& stackTrace) {
        return Logger::logPlatformDispatcherError(std::move(error), stackTrace);
    };
    m_binding.installUncaughtErrorHook(m_uncaughtErrorHook);
    const SteadyTime started = Scheduler::current().steadyNow();
    m_root = std::make_unique<ProviderContainer>(rootOverrides());
    ProviderContainer& container = *m_root;

    co_await requiredProvider(QStringLiteral("directories"), container, appDirectoriesProvider);
    // Stands between the directories step and the others: the log file's path is asked for only
    // once the directories are loaded, and the steps below can already log to it.
    LoggerController::init(container.read(logPathResolverProvider).appFile());
    const AppInfoEntity appInfo = co_await requiredProvider(QStringLiteral("app info"), container, appInfoProvider);
    const auto preferences =
        co_await requiredProvider(QStringLiteral("preferences"), container, sharedPreferencesProvider);
    // Set as soon as the preferences are loaded, so a failure in any step below is explained in
    // the stored language.
    m_preferencesRead = true;
    // Goes before the migration, which works on the stored preferences: a folder that takes no
    // files or an unknown database schema stops the start before they are touched. requireValue
    // relies on the directories step above having completed.
    StepRunner::Operation<void> dataFolder = [&container] {
        return checkDataFolder(container.read(appDirectoriesProvider).requireValue().baseDir,
                               container.read(profilePathResolverProvider).directory());
    };
    co_await StepRunner::init(QStringLiteral("data folder"), std::move(dataFolder));
    // The lambda is no coroutine itself; it passes a copy of the shared pointer to one, so the
    // migration does not depend on the lambda's captures staying alive.
    StepRunner::Operation<void> migration = [preferences] { return migratePreferences(preferences); };
    co_await StepRunner::init(QStringLiteral("preferences migration"), std::move(migration));
    container.read(debugModeNotifierProvider);
    co_await requiredProvider(QStringLiteral("window controller"), container, windowNotifierProvider);
    // Needs the window controller from the step above. The first frame is still held, so a window
    // shown here has nothing of the application drawn in it yet.
    co_await applySilentStart();
    co_await requiredProvider(QStringLiteral("auto start service"), container, autoStartNotifierProvider);
    co_await requiredProvider(QStringLiteral("logs repository"), container, logRepositoryProvider);
    StepRunner::Operation<void> postInit = [] { return LoggerController::postInit(); };
    co_await StepRunner::init(QStringLiteral("logger controller"), std::move(postInit));
    // Loaded several steps earlier, but logged only now that the logger controller has finished
    // its last stage.
    Logger::bootstrap().info(appInfo.format());
    co_await requiredProvider(QStringLiteral("profile repository"), container, profileRepositoryProvider);
    co_await requiredProvider(QStringLiteral("translations"), container, translationsProvider);
    // The result is dropped: the start goes on with or without an active profile, and the 1000 ms
    // limit goes along to the container.
    co_await toleratedProvider(QStringLiteral("active profile"), container, activeProfileProvider, 1000ms);
    co_await requiredProvider(QStringLiteral("chain profile extra security"), container,
                              chainProfileNotifierProvider(ChainType::extraSecurity));
    co_await requiredProvider(QStringLiteral("chain profile unblocker"), container,
                              chainProfileNotifierProvider(ChainType::unblocker));
    // Uses safeInit where the required steps use init, so that the window still opens when the
    // core does not come up.
    StepRunner::Operation<void> core = [&container] { return container.read(quorvelCoreServiceProvider)->init(); };
    co_await StepRunner::safeInit(QStringLiteral("quorvel-core"), std::move(core));
    // A run that ended without disconnecting left the desktop pointing at a port nothing serves now; not a step of
    // its own, it logs only when it finds something to put back.
    const auto systemProxy = container.read(systemProxyServiceProvider);
    co_await systemProxy->restore();
    // The callback is empty on purpose: what counts is the subscription, which keeps the provider
    // listened to for as long as Bootstrap holds it.
    m_activeProxy = container.listen(activeProxyNotifierProvider, [](const auto*, const auto&) {});
    co_await toleratedProvider(QStringLiteral("system tray"), container, systemTrayNotifierProvider, 1000ms);
    // Covers everything from just before the root container was made up to the tray step; building
    // the root component is not included.
    const auto took = std::chrono::duration_cast<Millis>(Scheduler::current().steadyNow() - started);
    Logger::bootstrap().info(QStringLiteral("bootstrap took [") + QString::number(took.count()) +
                             QStringLiteral("ms]"));

    // The child has no overrides of its own and points at m_root as its parent. The observer is
    // given to this child and not to the root, which the steps above used.
    m_scope = std::make_unique<ProviderContainer>(m_root.get(), std::vector<Override>{},
                                                  std::vector<ProviderObserver*>{&m_observer});
    // The root component is built before the frame is released, so the first thing drawn already
    // contains it.
    m_binding.runApp(*m_scope);
    m_binding.releaseFirstFrame();
    // Detached so that the start completes without waiting for the user to answer a dialog, and
    // placed last because the dialog needs the running root component.
    detach(tellOfASetAsideDatabase(m_scope.get()), QStringLiteral("telling of the damaged database"),
           Logger::bootstrap());
}

// m_root is dereferenced only when m_preferencesRead is true, and that flag is set after m_root
// was created; an earlier failure takes the other branch.
AppLocale Bootstrap::refusalLocale() const {
    // The stored language once the preferences were read; before, the device's.
    return m_preferencesRead ? m_root->read(localePreferencesProvider) : findDeviceLocale(DeviceLocale::system());
}

// Requires loaded preferences and a ready window controller. Without silent start the window is
// shown; with it the window is left as it is, unless there is no tray.
QCoro::Task<> Bootstrap::applySilentStart() {
    ProviderContainer& container = *m_root;
    const bool silentStart = container.read(Preferences::silentStart);
    Logger::bootstrap().debug(QStringLiteral("silent start [") + enabledText(silentStart) + u']');
    auto& window = container.notifier(windowNotifierProvider);
    if (!silentStart) {
        co_await window.show(false);
        co_return;
    }
    Logger::bootstrap().debug(QStringLiteral("silent start, remain hidden accessible via tray"));
    // Hidden with no tray to bring it back would leave nothing to reach the app by; minimised stays on the taskbar.
    if (!container.read(systemTrayPortProvider)->isAvailable())
        co_await window.minimise();
}

} // namespace zelno
