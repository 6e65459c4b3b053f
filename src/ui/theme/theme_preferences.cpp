/*
 * Loads the theme mode from the shared preferences and saves changes to it. The name is written by
 * nameOf and looked up again by appThemeModeByName, so the two must agree.
 */
#include "ui/theme/theme_preferences.h"

#include "core/preferences/shared_preferences.h"

#include <stdexcept>

namespace zelno {

AppThemeMode ThemePreferences::build(Ref& ref) {
    const auto preferences = ref.watch(sharedPreferencesProvider).requireValue();
    std::optional<QString> stored;
    try {
        stored = preferences->getString(key);
    } catch (const PreferenceTypeError&) {
        // A value of another kind names no mode: the default, like an unknown name.
    }
    // Two fallbacks meet here: no readable string, and a string that names no mode.
    return stored ? appThemeModeByName(*stored).value_or(AppThemeMode::dark) : AppThemeMode::dark;
}

QCoro::Task<> ThemePreferences::changeThemeMode(AppThemeMode mode) {
    setState(mode);
    const auto preferences = ref().read(sharedPreferencesProvider).requireValue();
    auto write = preferences->setString(key, nameOf(mode));
    // A write that reports false becomes an exception, which the caller sees on awaiting the task.
    if (!co_await std::move(write))
        throw std::runtime_error("could not store the theme mode");
}

} // namespace zelno
