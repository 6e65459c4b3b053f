/*
 * One stored name per mode feeds both the debug text and the translation key, so a changed
 * spelling in nameOf changes all of them together.
 */
#include "ui/theme/app_theme_mode.h"

#include "core/utils/enum_by_name.h"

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
    // Reached only by a value outside the four enumerators, which gets a null name.
    return {};
}

std::optional<AppThemeMode> appThemeModeByName(QStringView name) {
    return enumByName(allAppThemeModes, name);
}

QString textOf(AppThemeMode mode) {
    return QStringLiteral("AppThemeMode.") + nameOf(mode);
}

QString present(AppThemeMode mode, const TextLookup& t) {
    return t.text(QStringLiteral("pages.settings.general.themeModes.") + nameOf(mode));
}

} // namespace zelno
