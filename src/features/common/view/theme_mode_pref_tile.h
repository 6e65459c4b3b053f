#pragma once

#include "features/common/view/preference_tile.h"
#include "ui/theme/app_theme_mode.h"

namespace zelno {

// "Theme mode" with the current mode and its icon; a tap opens the theme picker.
class ThemeModePrefTile final : public PreferenceTile {
    Q_OBJECT

public:
    explicit ThemeModePrefTile(ProviderContainer& container, QWidget* parent = nullptr);

    static Icon iconOf(AppThemeMode mode);

private:
    void showMode();
};

} // namespace zelno
