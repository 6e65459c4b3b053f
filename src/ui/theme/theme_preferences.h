#pragma once

#include "state/providers.h"
#include "ui/theme/app_theme_mode.h"

namespace zelno {

// The theme mode stored under "theme_mode"; dark when nothing (or no known mode) is stored.
class ThemePreferences final : public Notifier<AppThemeMode> {
public:
    static inline const QString key = QStringLiteral("theme_mode");

    AppThemeMode build(Ref& ref) override;
    // Switches at once, then stores the choice; a failed write reaches the caller and leaves the new mode on.
    QCoro::Task<> changeThemeMode(AppThemeMode mode);
};

inline const auto themePreferencesProvider = NotifierProvider<ThemePreferences>("themePreferencesProvider");

} // namespace zelno
