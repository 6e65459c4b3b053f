/*
 * Shows the current theme mode as a tile's icon and subtitle. The text listener and the preference
 * listener both end in showMode(), which reads the mode and the texts afresh, because the subtitle
 * depends on both and either can change alone. A click only starts the picker action; the display
 * follows the provider.
 */
#include "features/common/view/theme_mode_pref_tile.h"

#include "features/common/notifier/preference_tile_actions.h"
#include "ui/theme/theme_preferences.h"

namespace zelno {

ThemeModePrefTile::ThemeModePrefTile(ProviderContainer& container, QWidget* parent)
    : PreferenceTile(container, Icon::darkMode, parent) {
    setObjectName(QStringLiteral("themeModePrefTile"));
    watchTexts([this](const Translations& t) {
        setTitle(t.pages.settings.general.themeMode());
        showMode();
    });
    watch(themePreferencesProvider, [this](AppThemeMode) { showMode(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        act(PreferenceTileActions::chooseThemeMode(m_container), QStringLiteral("choosing the theme mode"));
    });
}

Icon ThemeModePrefTile::iconOf(AppThemeMode mode) {
    switch (mode) {
    case AppThemeMode::system:
        return Icon::autoMode;
    case AppThemeMode::light:
        return Icon::lightMode;
    case AppThemeMode::dark:
        return Icon::darkMode;
    case AppThemeMode::black:
        return Icon::contrast;
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // about a mode that has no case.
    return Icon::darkMode;
}

void ThemeModePrefTile::showMode() {
    const AppThemeMode mode = m_container.read(themePreferencesProvider);
    setLeadingIcon(iconOf(mode));
    setSubtitle(present(mode, *texts()));
}

} // namespace zelno

#include "moc_theme_mode_pref_tile.cpp"
