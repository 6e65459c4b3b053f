/*
 * Keeps the desktop tray in step with the app's state and turns its clicks into actions. Each run
 * of `build` watches four providers, waits for the translations, the delay and the connection
 * status, then writes one TrayModel to the tray port. A change to a watched provider starts
 * another run, and runs can overlap at those waits, so `m_generation` decides which one may write.
 * Menu clicks come back as text keys, which `onTrayMenuItemClick` maps to the connection, the
 * window or the service mode.
 */
#include "features/system_tray/notifier/system_tray_notifier.h"

#include "core/localization/locale_preferences.h"
#include "core/utils/detach.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/settings/data/config_options.h"
#include "features/system_tray/model/tray_model.h"
#include "features/window/notifier/window_notifier.h"
#include "platform/system_appearance_port.h"
#include "platform/system_tray_port.h"

#include <stdexcept>

namespace zelno {

namespace {

// A failure is logged and becomes 0, which is below the smallest usable delay, so a connected
// state is then shown as connecting.
QCoro::Task<qint64> activeProxyDelay(ProviderContainer* container, Logger logger) {
    try {
        const auto proxy = co_await container->future(activeProxyNotifierProvider);
        co_return qint64(proxy.urltestdelay());
    } catch (...) {
        logger.warning(QStringLiteral("error getting active proxy"), describeError(std::current_exception()));
    }
    co_return 0;
}

// A failure is logged and read as Disconnected, so the tray is still drawn and its menu stays
// usable.
QCoro::Task<ConnectionStatus> connectionStatus(ProviderContainer* container, Logger logger) {
    try {
        co_return co_await container->future(connectionNotifierProvider);
    } catch (...) {
        logger.warning(QStringLiteral("error getting connection status"), describeError(std::current_exception()));
    }
    co_return Disconnected{};
}

} // namespace

QCoro::Task<AsyncValue<bool>> SystemTrayNotifier::build(Ref& ref) {
    const auto tray = ref.read(systemTrayPortProvider);
    if (!tray->isAvailable())
        co_return AsyncValue<bool>::error(std::runtime_error("the desktop has no system tray"));
    ProviderContainer* container = &ref.container();
    // Later runs on the same notifier skip this: the handlers do not depend on the watched values,
    // so one registration serves them all.
    if (!m_registered) {
        m_registered = true;
        const Logger logger = m_logger;
        tray->setEventListener({
            .onPrimaryPress =
                [container, logger] {
                    detach(container->notifier(windowNotifierProvider).showOrHide(),
                           QStringLiteral("handling tray event"), logger);
                },
            .onMenuItemClick =
                [this, logger](const QString& key) {
                    detach(onTrayMenuItemClick(key), QStringLiteral("handling tray event"), logger);
                },
        });
    }
    // Taken before the first wait: if run 1 is still waiting when run 2 starts, run 1 later finds
    // 1 != 2 and leaves the tray alone.
    const std::uint64_t generation = ++m_generation;
    // Watched before the first wait, so a change to any of them runs the set-up again.
    ref.watch(translationsProvider);
    ref.watch(activeProxyNotifierProvider);
    ref.watch(connectionNotifierProvider);
    ref.watch(ConfigOptions::serviceMode);
    const Logger logger = m_logger;

    const auto translations = co_await container->future(translationsProvider);
    const qint64 delay = co_await activeProxyDelay(container, logger);
    const ConnectionStatus status = co_await connectionStatus(container, logger);
    // An outdated run still reports success, as the newer one does the drawing. No wait follows
    // this check, so the tray calls below cannot mix with another run's.
    if (generation != m_generation)
        co_return AsyncValue<bool>::data(true);
    const ServiceMode mode = container->read(ConfigOptions::serviceMode);
    const bool dark = container->read(systemAppearancePortProvider)->isDark();
    const TrayModel model = TrayModel::build(status, delay, mode, dark, *translations);
    // The icon comes first: DesktopSystemTray creates its icon and menu in setIcon and ignores the
    // other two calls until then.
    tray->setIcon(model.icon);
    tray->setToolTip(model.toolTip);
    tray->setContextMenu(model.menu);
    co_return AsyncValue<bool>::data(true);
}

// The key is taken by value so that the coroutine owns it across its waits; the handler only has a
// reference.
QCoro::Task<> SystemTrayNotifier::onTrayMenuItemClick(QString key) {
    ProviderContainer* container = &ref().container();
    if (key == QStringLiteral("connection")) {
        co_await container->notifier(connectionNotifierProvider).toggleConnection();
        co_return;
    }
    if (key == QStringLiteral("quit")) {
        co_await container->notifier(windowNotifierProvider).exit();
        co_return;
    }
    // What is neither "connection" nor "quit" must be the name of a service mode; an unknown key
    // does nothing.
    const std::optional<ServiceMode> mode = fromName<ServiceMode>(key);
    if (!mode)
        co_return;
    m_logger.debug(QStringLiteral("switching service mode: [") + textOf(*mode) + u']');
    co_await container->notifier(ConfigOptions::serviceMode).update(*mode);
}

} // namespace zelno
