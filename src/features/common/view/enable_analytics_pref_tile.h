#pragma once

#include "features/common/view/preference_tile.h"

namespace zelno {

class ToggleSwitch;

// "Enable analytics" with its explanation and a switch showing whether analytics are on. Toggling acts on what the
// switch showed before the tap.
class EnableAnalyticsPrefTile final : public PreferenceTile {
    Q_OBJECT

public:
    explicit EnableAnalyticsPrefTile(ProviderContainer& container, QWidget* parent = nullptr);

    ToggleSwitch* toggle() const { return m_switch; }

private:
    void toggleShown();

    ToggleSwitch* m_switch;
    bool m_shown = false;
};

} // namespace zelno
