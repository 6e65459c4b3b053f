/*
 * Drives the window through its port and keeps its state in the preferences. build() hooks up the
 * event listener and restores the stored state; later moves, resizes and state changes flow back
 * through onWindowEvent() into saveWindowState(). The close event goes to the registered handler,
 * or to hide() without one. exit() runs the shutdown in a fixed order and sets a flag that stops
 * further saving.
 */
#include "features/window/notifier/window_notifier.h"

#include "core/preferences/preferences.h"
#include "core/utils/detach.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/window/model/window_visibility.h"
#include "platform/app_exit_port.h"
#include "platform/system_tray_port.h"

namespace zelno {

namespace {

using namespace std::chrono_literals;

constexpr Millis abortLimit = 2s;

QString enabledText(bool enabled) {
    return enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

// Takes the container rather than using the notifier, so the abort does not depend on `this` while
// it runs.
QCoro::Task<> abortConnection(ProviderContainer* container) {
    co_await container->notifier(connectionNotifierProvider).abortConnection();
}

} // namespace

QCoro::Task<bool> WindowNotifier::build(Ref& ref) {
    const auto window = ref.read(windowPortProvider);
    // build() can run more than once on the same notifier; the flag keeps the listener from being
    // installed again.
    if (!m_listening) {
        m_listening = true;
        window->setEventListener([this](WindowEvent event) { onWindowEvent(event); });
    }
    co_await initWindowState(ref);
    co_return true;
}

// Reads every preference before touching the window, because changing the window can raise events
// whose handler writes the same preferences.
QCoro::Task<> WindowNotifier::initWindowState(Ref& ref) {
    const auto window = ref.read(windowPortProvider);
    const bool maximized = ref.read(Preferences::windowMaximized);
    m_logger.debug(QStringLiteral("window state. maximized: ") + describe(maximized));
    const QSizeF size = ref.read(Preferences::windowSize);
    m_logger.debug(QStringLiteral("window state. size: ") + describe(size));
    const std::optional<QPointF> position = ref.read(Preferences::windowPosition);
    // A stored position is used only if the window would still lie on a display. With none stored,
    // or with its monitor unplugged, the window is centered.
    const bool restorable = position && checkWindowVisibility(*position, size, window->displays());
    m_logger.debug(QStringLiteral("window state. position: ") +
                   (restorable ? describe(*position) : QStringLiteral("centered")));
    const bool silentStart = ref.read(Preferences::silentStart);
    m_logger.debug(QStringLiteral("window state. silent start: ") + enabledText(silentStart));

    // Size comes first, then position, then the maximised state, so that a maximised window has
    // its normal place and size to return to.
    co_await window->prepare(size, !restorable, minimumSize);
    if (restorable) {
        window->setPosition(*position);
        m_logger.debug(QStringLiteral("restoring window to position: ") + describe(*position));
    } else {
        m_logger.debug(QStringLiteral("no previous position found, centering window"));
    }
    if (maximized) {
        window->maximise();
        m_logger.debug(QStringLiteral("restoring window to maximized state"));
    }
    // The window is fully prepared but left hidden; build() still completes with true.
    if (silentStart) {
        m_logger.debug(QStringLiteral("silent start, remain hidden accessible via tray"));
        co_return;
    }
    // Shown without asking for focus, so starting the app does not take the keyboard from another
    // window.
    window->show(false);
    m_logger.debug(QStringLiteral("showing app window on start"));
}

std::shared_ptr<WindowPort> WindowNotifier::port() {
    return ref().read(windowPortProvider);
}

bool WindowNotifier::trayAvailable() {
    return ref().read(systemTrayPortProvider)->isAvailable();
}

QCoro::Task<> WindowNotifier::show(bool focus) {
    port()->show(focus);
    co_return;
}

QCoro::Task<> WindowNotifier::hide() {
    // Hidden with no tray to bring it back, nothing would reach the app; minimised it stays on the taskbar.
    if (trayAvailable())
        port()->hide();
    else
        port()->minimise();
    co_return;
}

// Decides by the port's isVisible(). The desktop window reports a minimised window as not visible,
// so toggling brings it back with focus instead of hiding it.
QCoro::Task<> WindowNotifier::showOrHide() {
    if (port()->isVisible())
        co_await hide();
    else
        co_await show(true);
}

QCoro::Task<> WindowNotifier::minimise() {
    port()->minimise();
    co_return;
}

QCoro::Task<> WindowNotifier::saveWindowState() {
    // Fetched before the first wait, so the rest of the coroutine needs nothing from the notifier.
    ProviderContainer* container = &ref().container();
    const auto window = port();
    // A maximised window's size and place are those of the screen. Storing only the flag keeps the
    // last normal geometry for the next start.
    if (window->isMaximized()) {
        co_await container->notifier(Preferences::windowMaximized).update(true);
        co_return;
    }
    const QSizeF size = window->size();
    const QPointF position = window->position();
    // Each write is queued at once, so a quit right after a move still finds all three pending.
    auto flag = container->notifier(Preferences::windowMaximized).update(false);
    auto storedSize = container->notifier(Preferences::windowSize).update(size);
    auto storedPosition = container->notifier(Preferences::windowPosition).update(position);
    // The waits come after all three updates have been started; awaiting each one in turn would
    // delay the later writes.
    co_await std::move(flag);
    co_await std::move(storedSize);
    co_await std::move(storedPosition);
}

void WindowNotifier::onWindowEvent(WindowEvent event) {
    switch (event) {
    case WindowEvent::close:
        // The handler is optional: an empty one means hide(). Either task is detached, since an
        // event callback cannot wait.
        detach(m_closeHandler ? m_closeHandler() : hide(), QStringLiteral("handling the close button"), m_logger);
        return;
    case WindowEvent::moved:
    case WindowEvent::resized:
    case WindowEvent::maximized:
    case WindowEvent::unmaximized:
        // Once exit() has begun, window events queue no more writes behind its flush.
        if (!m_exiting)
            detach(saveWindowState(), QStringLiteral("saving window state"), m_logger);
        return;
    case WindowEvent::focus:
        return;
    }
}

void WindowNotifier::setCloseHandler(std::function<QCoro::Task<>()> handler) {
    m_closeHandler = std::move(handler);
}

// Order matters here: the connection is stopped first, preferences are flushed while the process
// still runs, and leave() comes last. A second call returns at once and does not wait for the
// first.
QCoro::Task<> WindowNotifier::exit() {
    if (m_exiting)
        co_return;
    m_exiting = true;
    ProviderContainer* container = &ref().container();
    // A copy, so that the failure can be logged after the wait without reaching into the notifier.
    const Logger logger = m_logger;
    try {
        auto aborting = withTimeout(abortConnection(container), abortLimit);
        co_await std::move(aborting);
    } catch (...) {
        // A failed abort is logged and the quit goes on, so a stuck connection cannot keep the app
        // open.
        logger.warning(QStringLiteral("error aborting connection on quit"), describeError(std::current_exception()));
    }
    const auto preferences = container->read(sharedPreferencesProvider);
    // If the preferences have no value, there is no store to flush and this step is skipped.
    if (const auto* store = preferences.valueOrNull())
        co_await (*store)->flush();
    container->read(systemTrayPortProvider)->destroy();
    const auto window = container->read(windowPortProvider);
    window->destroy();
    container->read(appExitPortProvider)->leave(0);
}

} // namespace zelno

// Pairs with the extern line in the header, so the instances are made in this one place. It stands
// outside the namespace, hence the qualified name.
ZELNO_ASYNC_NOTIFIER_PROVIDER_INSTANCES(, zelno::WindowNotifier)
