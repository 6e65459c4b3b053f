#pragma once

#include "features/common/data/dialog_notifier.h"
#include "state/providers.h"

#include <qcoro/qcorotask.h>

namespace zelno {

// What the general preference tiles do when tapped. A dismissed dialog changes nothing. A choice that cannot be
// stored fails the task; the tiles detach it, so the failure ends in the log.
class PreferenceTileActions final {
public:
    PreferenceTileActions() = delete;

    // A picker over every language by its own name; reset switches to English.
    static QCoro::Task<> chooseLocale(ProviderContainer& container);
    // A picker over the theme modes; reset switches to following the system.
    static QCoro::Task<> chooseThemeMode(ProviderContainer& container);
    // The close-action dialog; the choice is stored.
    static QCoro::Task<> chooseActionAtClosing(ProviderContainer& container);
    // Acts on what the switch shows, not on what it reports: shown on disables, shown off enables.
    static QCoro::Task<> toggleAnalytics(ProviderContainer& container, bool shownOn);

private:
    template <typename T>
    static QCoro::Task<> pick(ProviderContainer* scope, SettingPickerOptions<T> options, T resetTo,
                              std::function<QCoro::Task<>(T value)> store);
};

} // namespace zelno
