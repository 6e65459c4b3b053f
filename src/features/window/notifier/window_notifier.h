#pragma once

#include "core/logger/logger.h"
#include "platform/window_port.h"
#include "state/providers.h"

#include <functional>

namespace zelno {

// The window controller: restores the window's size, position and maximised state at start, stores them as the user
// moves and resizes the window, answers the close button, and owns the one way the app ends. Its value is true once
// the window is prepared.
class WindowNotifier : public AsyncNotifier<bool> {
public:
    static constexpr QSizeF minimumSize{368, 568};

    QCoro::Task<bool> build(Ref& ref) override;

    QCoro::Task<> show(bool focus = true);
    // Where the desktop has no tray to bring the window back, the window is minimised instead.
    QCoro::Task<> hide();
    QCoro::Task<> showOrHide();
    QCoro::Task<> minimise();
    // Stores the maximised flag, or the flag, size and position of the normal window.
    QCoro::Task<> saveWindowState();
    // Ends the app: stops the connection (at most 2 s), waits until every preference write is on disk, removes the
    // tray icon and the window, then leaves the process.
    QCoro::Task<> exit();
    // What the close button does while the root component is mounted; without one it hides the window.
    void setCloseHandler(std::function<QCoro::Task<>()> handler);

private:
    QCoro::Task<> initWindowState(Ref& ref);
    void onWindowEvent(WindowEvent event);
    std::shared_ptr<WindowPort> port();
    bool trayAvailable();

    std::function<QCoro::Task<>()> m_closeHandler;
    bool m_listening = false;
    bool m_exiting = false;
    const Logger m_logger = Logger::forType<WindowNotifier>();
};

ZELNO_ASYNC_NOTIFIER_PROVIDER_INSTANCES(extern, WindowNotifier)
inline const auto windowNotifierProvider = AsyncNotifierProvider<WindowNotifier>("windowNotifierProvider");

} // namespace zelno
