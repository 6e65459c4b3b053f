#pragma once

#include "state/required_override.h"

#include <memory>

namespace zelno {

// The operating system's own light or dark setting, apart from the app's theme.
class SystemAppearancePort {
public:
    virtual ~SystemAppearancePort() = default;
    virtual bool isDark() const = 0;
};

// The app root overrides it with the desktop's setting, tests with a fake.
inline const RequiredOverride<std::shared_ptr<SystemAppearancePort>>
    systemAppearancePortProvider("systemAppearancePortProvider");

} // namespace zelno
