/*
 * Yields the stored haptic switch, while the three impacts are coroutines that finish without
 * consulting it.
 */
#include "core/preferences/haptic_service.h"

#include "core/preferences/preferences_entry.h"

namespace zelno {

bool HapticService::build(Ref& ref) {
    auto preferences = ref.watch(sharedPreferencesProvider).requireValue();
    return PreferencesEntry<bool>(std::move(preferences), QStringLiteral("haptic_feedback"), true).read();
}

QCoro::Task<> HapticService::lightImpact() {
    // co_return makes this a coroutine, so callers can await it although there is nothing to wait
    // for.
    co_return;
}

QCoro::Task<> HapticService::mediumImpact() {
    co_return;
}

QCoro::Task<> HapticService::heavyImpact() {
    co_return;
}

} // namespace zelno
