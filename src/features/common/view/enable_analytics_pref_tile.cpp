/*
 * Mirrors the analytics controller's state in a switch on a settings tile, and turns a click on
 * the tile or on the switch into a request to change that state. The listener stores the latest
 * value in m_shown; toggleShown() puts the switch back to it and hands it to the action, so the
 * two click sources behave alike.
 */
#include "features/common/view/enable_analytics_pref_tile.h"

#include "core/preferences/analytics_controller.h"
#include "features/common/notifier/preference_tile_actions.h"
#include "ui/toggle_switch.h"

namespace zelno {

EnableAnalyticsPrefTile::EnableAnalyticsPrefTile(ProviderContainer& container, QWidget* parent)
    : PreferenceTile(container, Icon::analytics, parent)
    , m_switch(new ToggleSwitch) {
    setObjectName(QStringLiteral("enableAnalyticsPrefTile"));
    setTrailing(m_switch);
    watchTexts([this](const Translations& t) {
        setTitle(t.pages.settings.general.enableAnalytics());
        setSubtitle(t.pages.settings.general.enableAnalyticsMsg());
        m_switch->setAccessibleName(title());
    });
    watch(analyticsControllerProvider, [this](const AsyncValue<bool>& state) {
        // A state without a value counts as off, so a click at that moment passes false to the
        // action.
        m_shown = state.valueOrNull() && *state.valueOrNull();
        m_switch->showState(m_shown);
    });
    connect(this, &QAbstractButton::clicked, this, &EnableAnalyticsPrefTile::toggleShown);
    connect(m_switch, &QAbstractButton::clicked, this, &EnableAnalyticsPrefTile::toggleShown);
}

void EnableAnalyticsPrefTile::toggleShown() {
    // The switch shows the controller's state only; it moves when that state does.
    m_switch->showState(m_shown);
    act(PreferenceTileActions::toggleAnalytics(m_container, m_shown), QStringLiteral("switching analytics"));
}

} // namespace zelno

#include "moc_enable_analytics_pref_tile.cpp"
