/*
 * Builds a settings row whose switch mirrors a watched value. Clicks on the row and on the switch
 * both end in flip(), which starts a write through m_write; the new state comes back later through
 * show().
 */
#include "features/settings/view/switch_tile.h"

#include "ui/toggle_switch.h"

namespace zelno {

SwitchTile::SwitchTile(ProviderContainer& container, Icon icon, Text title, Text subtitle, Write write, QWidget* parent)
    : PreferenceTile(container, icon, parent)
    , m_switch(new ToggleSwitch)
    , m_write(std::move(write)) {
    setTrailing(m_switch);
    watchTexts([this, title = std::move(title), subtitle = std::move(subtitle)](const Translations& t) {
        setTitle(title(t));
        if (subtitle)
            setSubtitle(subtitle(t));
        // Reads the title back, so it has to follow setTitle() to pick up a change of language.
        m_switch->setAccessibleName(this->title());
    });
    connect(this, &QAbstractButton::clicked, this, &SwitchTile::flip);
    connect(m_switch, &QAbstractButton::clicked, this, &SwitchTile::flip);
}

SwitchTile* SwitchTile::of(ProviderContainer& container, Icon icon, Text title, Text subtitle,
                           const NotifierProvider<PreferencesNotifier<bool>>& preference) {
    // The write callback keeps this address, so the preference must outlive the tile.
    const auto* stored = &preference;
    return new SwitchTile(
        container, icon, std::move(title), std::move(subtitle), preference, [](bool on) { return on; },
        [stored](ProviderContainer& scope, bool on) { return scope.notifier(*stored).update(on); });
}

void SwitchTile::show(bool on) {
    m_on = on;
    m_switch->showState(on);
}

void SwitchTile::flip() {
    m_switch->showState(m_on);
    // With m_on false, two quick clicks write true and then false.
    const bool next = m_presses.next(m_on);
    act(m_presses.asking(next, m_write(m_container, next)), QStringLiteral("switching ") + title());
}

} // namespace zelno

#include "moc_switch_tile.cpp"
