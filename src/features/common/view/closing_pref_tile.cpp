/*
 * Shows a settings row whose subtitle is the current close action and whose click starts the
 * choice of another. The subtitle depends on both the language and the preference, so both
 * watchers end in showAction(), which reads the preference afresh instead of taking a passed
 * value.
 */
#include "features/common/view/closing_pref_tile.h"

#include "core/preferences/preferences.h"
#include "features/common/notifier/preference_tile_actions.h"

namespace zelno {

ClosingPrefTile::ClosingPrefTile(ProviderContainer& container, QWidget* parent)
    : PreferenceTile(container, Icon::logout, parent) {
    setObjectName(QStringLiteral("closingPrefTile"));
    watchTexts([this](const Translations& t) {
        setTitle(t.pages.settings.general.actionAtClosing());
        showAction();
    });
    watch(Preferences::actionAtClose, [this](ActionsAtClosing) { showAction(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        act(PreferenceTileActions::chooseActionAtClosing(m_container), QStringLiteral("choosing the close action"));
    });
}

void ClosingPrefTile::showAction() {
    setSubtitle(present(m_container.read(Preferences::actionAtClose), *texts()));
}

} // namespace zelno

#include "moc_closing_pref_tile.cpp"
