#pragma once

#include "platform/system_appearance_port.h"

namespace zelno {

// The desktop's light or dark setting: ZELNO_COLOR_SCHEME ("dark" or "light") when set, else the lightness of the
// desktop's own window colour, read before the app puts its theme's colours in place.
class DesktopSystemAppearance final : public SystemAppearancePort {
public:
    DesktopSystemAppearance();
    bool isDark() const override { return m_dark; }

private:
    bool m_dark;
};

} // namespace zelno
