/*
 * Binds a settings tile to the locale preference: the title follows the loaded texts, and the
 * subtitle follows the provider rather than the picker's result, so a cancelled choice leaves it
 * as it was.
 */
#include "features/common/view/locale_pref_tile.h"

#include "features/common/notifier/preference_tile_actions.h"

namespace zelno {

LocalePrefTile::LocalePrefTile(ProviderContainer& container, QWidget* parent)
    : PreferenceTile(container, Icon::translate, parent) {
    setObjectName(QStringLiteral("localePrefTile"));
    watchTexts([this](const Translations& t) { setTitle(t.pages.settings.general.locale()); });
    watch(localePreferencesProvider, [this](AppLocale locale) { setSubtitle(localeName(locale)); });
    connect(this, &QAbstractButton::clicked, this,
            [this] { act(PreferenceTileActions::chooseLocale(m_container), QStringLiteral("choosing the language")); });
}

} // namespace zelno

#include "moc_locale_pref_tile.cpp"
