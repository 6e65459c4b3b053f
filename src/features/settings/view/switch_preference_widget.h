#pragma once

#include "core/preferences/preferences_notifier.h"
#include "features/settings/view/switch_presses.h"

#include <QWidget>

namespace zelno {

class ToggleSwitch;

// A bare switch bound to a true/false preference: it shows the stored value and stores the new one when moved.
class SwitchPreferenceWidget final : public QWidget {
    Q_OBJECT

public:
    using Preference = NotifierProvider<PreferencesNotifier<bool>>;

    // `preference` is one of the app's provider declarations, which live as long as the program.
    SwitchPreferenceWidget(ProviderContainer& container, const Preference& preference, QWidget* parent = nullptr);

    ToggleSwitch* toggle() const { return m_switch; }

private:
    ToggleSwitch* m_switch;
    ProviderSubscription<bool> m_value;
    SwitchPresses m_presses;
};

} // namespace zelno
