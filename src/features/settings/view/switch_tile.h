#pragma once

#include "core/preferences/preferences_notifier.h"
#include "features/common/view/preference_tile.h"
#include "features/settings/view/switch_presses.h"

#include <functional>

namespace zelno {

class ToggleSwitch;

// A settings row with a switch at its end; a click on the row or on the switch asks `write` for the opposite of
// what the switch shows (or of what the click before asked, while that is still being written), and the switch
// follows the watched value only.
class SwitchTile final : public PreferenceTile {
    Q_OBJECT

public:
    using Text = std::function<QString(const Translations& t)>;
    using Write = std::function<QCoro::Task<>(ProviderContainer& container, bool on)>;

    // `shown` maps the watched value to the switch's state.
    template <typename P, typename Shown>
    SwitchTile(ProviderContainer& container, Icon icon, Text title, Text subtitle, const P& provider, Shown shown,
               Write write, QWidget* parent = nullptr)
        : SwitchTile(container, icon, std::move(title), std::move(subtitle), std::move(write), parent) {
        watch(provider, [this, shown](const auto& value) { show(shown(value)); });
    }

    // A row over a true/false preference.
    static SwitchTile* of(ProviderContainer& container, Icon icon, Text title, Text subtitle,
                          const NotifierProvider<PreferencesNotifier<bool>>& preference);

    bool isOn() const { return m_on; }

private:
    SwitchTile(ProviderContainer& container, Icon icon, Text title, Text subtitle, Write write, QWidget* parent);
    void show(bool on);
    void flip();

    ToggleSwitch* m_switch;
    Write m_write;
    bool m_on = false;
    SwitchPresses m_presses;
};

} // namespace zelno
