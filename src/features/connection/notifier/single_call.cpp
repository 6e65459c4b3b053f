#include "features/connection/notifier/single_call.h"

#include "core/logger/logger.h"
#include "state/text_form.h"

namespace zelno {

namespace {

QCoro::Task<> runGuarded(std::function<QCoro::Task<>()> action, std::shared_ptr<bool> busy) {
    struct Release {
        std::shared_ptr<bool> busy;
        ~Release() { *busy = false; }
    } release{busy};
    try {
        co_await action();
    } catch (...) {
        // Nobody awaits the action: its error goes where every uncaught asynchronous error goes.
        Logger::logPlatformDispatcherError(std::current_exception());
    }
}

} // namespace

void SingleCall::run(std::function<QCoro::Task<>()> action, const std::function<void()>& onBusy) {
    if (*m_busy) {
        if (onBusy)
            onBusy();
        return;
    }
    *m_busy = true;
    runGuarded(std::move(action), m_busy);
}

} // namespace zelno
