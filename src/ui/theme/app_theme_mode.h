#pragma once

#include "core/localization/text_lookup.h"

#include <QString>
#include <array>
#include <optional>

namespace zelno {

// The theme the user chose; black is dark with a black page and app bar.
enum class AppThemeMode { system, light, dark, black };

inline constexpr std::array<AppThemeMode, 4> allAppThemeModes{AppThemeMode::system, AppThemeMode::light,
                                                              AppThemeMode::dark, AppThemeMode::black};

// "system", "light", "dark" or "black", as "theme_mode" stores it.
QString nameOf(AppThemeMode mode);
std::optional<AppThemeMode> appThemeModeByName(QStringView name);
// "AppThemeMode.dark"
QString textOf(AppThemeMode mode);
// "System default", "Light mode", "Dark mode" or "Black mode" in the active language.
QString present(AppThemeMode mode, const TextLookup& t);

} // namespace zelno
