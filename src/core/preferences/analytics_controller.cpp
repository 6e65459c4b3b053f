/*
 * Holds the analytics state at false: build yields it without reading the store, and both switches
 * end in storeDisabled, which writes false first and then sets the state.
 */
#include "core/preferences/analytics_controller.h"

#include "core/preferences/shared_preferences.h"

namespace zelno {

QCoro::Task<bool> AnalyticsController::build(Ref&) {
    co_return false;
}

QCoro::Task<> AnalyticsController::enableAnalytics() {
    m_logger.debug(QStringLiteral("analytics disabled — no-op"));
    co_await storeDisabled();
}

QCoro::Task<> AnalyticsController::disableAnalytics() {
    m_logger.debug(QStringLiteral("disabling analytics"));
    co_await storeDisabled();
}

QCoro::Task<> AnalyticsController::storeDisabled() {
    // Taken before the await, because the controller may be gone when the write finishes; the
    // state is then left alone.
    const Lifetime owner = lifetime();
    auto preferences = ref().read(sharedPreferencesProvider).requireValue();
    co_await preferences->setBool(QStringLiteral("enable_analytics"), false);
    if (owner.alive())
        setState(AsyncValue<bool>::data(false));
}

} // namespace zelno
