/*
 * Holds the auto-start state, reading it from the platform port on build and then polling it with
 * a timer that rearms itself. Enabling and disabling go through the same port and publish the new
 * value once its task has finished without throwing. Outside build(), a coroutine takes the
 * lifetime before it suspends and checks it afterwards, so no state is set on a notifier that
 * ended in the meantime.
 */
#include "features/auto_start/notifier/auto_start_notifier.h"

#include "core/app_info/app_info.h"
#include "core/utils/detach.h"
#include "platform/auto_start_port.h"

namespace zelno {

namespace {

QString enabledText(bool enabled) {
    return enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

} // namespace

QCoro::Task<bool> AutoStartNotifier::build(Ref& ref) {
    const AppInfoEntity info = ref.watch(appInfoProvider).requireValue();
    const auto port = ref.read(autoStartPortProvider);
    // The port needs the name and path before isEnabled() can look for an entry.
    port->setup(info.name, ref.read(executablePathProvider));
    ref.onDispose([this] { m_statusTimer.cancel(); });
    const Logger logger = m_logger;
    const bool enabled = co_await port->isEnabled();
    logger.info(QStringLiteral("auto start is [") + enabledText(enabled) + u']');
    scheduleStatus();
    co_return enabled;
}

void AutoStartNotifier::scheduleStatus() {
    m_statusTimer = Scheduler::current().schedule(statusInterval, [this] {
        // Rearmed before the check starts, so a slow or failing check does not end the polling.
        scheduleStatus();
        detach(updateStatus(), QStringLiteral("updating auto start status"), m_logger);
    });
}

QCoro::Task<> AutoStartNotifier::enable() {
    m_logger.debug(QStringLiteral("enabling auto start"));
    const Lifetime owner = lifetime();
    const auto port = ref().read(autoStartPortProvider);
    co_await port->enable();
    // An exception from the port leaves the coroutine before this point, so the old value stays
    // and the caller sees the failure.
    if (owner.alive())
        setState(AsyncValue<bool>::data(true));
}

QCoro::Task<> AutoStartNotifier::disable() {
    m_logger.debug(QStringLiteral("disabling auto start"));
    const Lifetime owner = lifetime();
    const auto port = ref().read(autoStartPortProvider);
    co_await port->disable();
    if (owner.alive())
        setState(AsyncValue<bool>::data(false));
}

QCoro::Task<bool> AutoStartNotifier::updateStatus() {
    m_logger.debug(QStringLiteral("update auto start status"));
    const Lifetime owner = lifetime();
    const auto port = ref().read(autoStartPortProvider);
    const bool enabled = co_await port->isEnabled();
    if (owner.alive())
        setState(AsyncValue<bool>::data(enabled));
    co_return enabled;
}

} // namespace zelno
