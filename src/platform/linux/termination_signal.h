#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace zelno {

// SIGTERM (a session logout, `kill`) delivered to `onReceived` on the UI thread, so the app ends through its own exit
// path (flush, stop the core, clean up) instead of dying with the signal. One instance at a time; its end restores
// the default action.
//
//   TerminationSignal termination([&] { detach(window.exit(), QStringLiteral("exiting")); });
class TerminationSignal final {
public:
    explicit TerminationSignal(std::function<void()> onReceived);
    ~TerminationSignal();
    TerminationSignal(const TerminationSignal&) = delete;
    TerminationSignal& operator=(const TerminationSignal&) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace zelno
