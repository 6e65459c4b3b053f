#include "features/window/notifier/window_notifier.h"

#include "core/preferences/shared_preferences.h"

#include <QCoreApplication>

namespace zelno {

QCoro::Task<bool> WindowNotifier::build(Ref& ref) {
    ref.read(windowPortProvider)->initialise();
    co_return true;
}

std::shared_ptr<WindowPort> WindowNotifier::port() {
    return ref().read(windowPortProvider);
}

QCoro::Task<> WindowNotifier::show(bool focus) {
    port()->show(focus);
    co_return;
}

QCoro::Task<> WindowNotifier::hide() {
    port()->hide();
    co_return;
}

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

QCoro::Task<> WindowNotifier::exit() {
    const auto preferences = ref().read(sharedPreferencesProvider);
    if (const auto* store = preferences.valueOrNull())
        co_await (*store)->flush();
    QCoreApplication::exit(0);
}

} // namespace zelno
