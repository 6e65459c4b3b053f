/*
 * Turns a press of the close button into quitting, hiding or a question. The constructor hands
 * onClose() to the window controller and the destructor takes it back. A press reads the stored
 * action first and asks only when that says so; the answer then goes to the controller and, if
 * wanted, into the preference.
 */
#include "features/window/notifier/window_close_handler.h"

#include "core/logger/logger.h"
#include "core/preferences/preferences.h"
#include "features/common/data/dialog_host.h"
#include "features/common/data/dialog_notifier.h"
#include "features/window/notifier/window_notifier.h"
#include "state/text_form.h"

namespace zelno {

namespace {

// Not awaited by the question; a failure only reaches the log.
QCoro::Task<> detachTask(QCoro::Task<> task, QString what) {
    // The task is awaited inside the try, so its exception ends here instead of being lost with
    // the unawaited coroutine.
    try {
        co_await std::move(task);
    } catch (...) {
        Logger::forType<WindowCloseHandler>().warning(what + QStringLiteral(" failed"),
                                                      describeError(std::current_exception()));
    }
}

} // namespace

WindowCloseHandler::WindowCloseHandler(ProviderContainer& scope)
    : m_scope(scope) {
    m_scope.notifier(windowNotifierProvider).setCloseHandler([this] { return onClose(); });
}

WindowCloseHandler::~WindowCloseHandler() {
    // The stored callback captures `this`, so it must not outlive the handler.
    m_scope.notifier(windowNotifierProvider).setCloseHandler({});
}

QCoro::Task<> WindowCloseHandler::onClose() {
    // Kept in a local because the handler may be gone once a wait below resumes; from there on
    // nothing goes through `this`.
    ProviderContainer* scope = &m_scope;
    auto& window = scope->notifier(windowNotifierProvider);
    if (!scope->read(rootNavKeyProvider)->host()) {
        co_await window.hide();
        co_return;
    }
    switch (scope->read(Preferences::actionAtClose)) {
    case ActionsAtClosing::exit:
        co_await window.exit();
        co_return;
    case ActionsAtClosing::hide:
        co_await window.hide();
        co_return;
    case ActionsAtClosing::ask:
        break;
    }
    // This copy keeps the flag alive for `Cleared`, even if the handler goes before the answer
    // comes.
    const std::shared_ptr<bool> asking = m_asking;
    if (*asking)
        co_return;
    *asking = true;
    // Cleared however the question ends.
    const struct Cleared {
        std::shared_ptr<bool> flag;
        ~Cleared() { *flag = false; }
    } cleared{asking};
    const std::optional<WindowClosingAnswer> answer =
        co_await scope->notifier(dialogNotifierProvider).showWindowClosing();
    // A question closed without an answer changes nothing: the window stays as it is.
    if (!answer)
        co_return;
    if (answer->remember)
        detachTask(scope->notifier(Preferences::actionAtClose).update(answer->action),
                   QStringLiteral("storing the close action"));
    // Quitting is detached, so this press completes without waiting for the shutdown, while hiding
    // is awaited.
    if (answer->action == ActionsAtClosing::exit)
        detachTask(scope->notifier(windowNotifierProvider).exit(), QStringLiteral("exiting"));
    else
        co_await scope->notifier(windowNotifierProvider).hide();
}

} // namespace zelno
