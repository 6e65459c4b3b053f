/*
 * Gives each theme mode a name and derives the lookup, the debug text and the translation key from
 * it. Changing a name therefore also changes the key that `present` looks up.
 */
#include "app/theme/app_theme_mode.h"

namespace zelno {

QString nameOf(AppThemeMode mode) {
    switch (mode) {
    case AppThemeMode::system:
        return QStringLiteral("system");
    case AppThemeMode::light:
        return QStringLiteral("light");
    case AppThemeMode::dark:
        return QStringLiteral("dark");
    case AppThemeMode::black:
        return QStringLiteral("black");
    }
    return {};
}

std::optional<AppThemeMode> appThemeModeByName(QStringView name) {
    for (AppThemeMode mode : allAppThemeModes) {
        // Comparing with nameOf keeps both directions in step. The match is case-sensitive: "dark"
        // is found, "Dark" gives none.
        if (nameOf(mode) == name)
            return mode;
    }
    return std::nullopt;
}

QString textOf(AppThemeMode mode) {
    return QStringLiteral("AppThemeMode.") + nameOf(mode);
}

QString present(AppThemeMode mode, const TextLookup& t) {
    return t.text(QStringLiteral("pages.settings.general.themeModes.") + nameOf(mode));
}

} // namespace zelno
