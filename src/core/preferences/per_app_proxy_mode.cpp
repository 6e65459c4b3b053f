/*
 * Converts the proxy modes to their stored names and back, and to a qualified text form.
 */
#include "core/preferences/per_app_proxy_mode.h"

#include "core/utils/enum_by_name.h"

#include <array>

namespace zelno {

// Saved preferences hold these names, so renaming one orphans values stored earlier.
QString nameOf(PerAppProxyMode mode) {
    switch (mode) {
    case PerAppProxyMode::off:
        return QStringLiteral("off");
    case PerAppProxyMode::include:
        return QStringLiteral("include");
    case PerAppProxyMode::exclude:
        return QStringLiteral("exclude");
    }
    return {};
}

std::optional<PerAppProxyMode> perAppProxyModeByName(QStringView name) {
    // A new mode has to be listed here as well to be readable.
    return enumByName(std::array{PerAppProxyMode::off, PerAppProxyMode::include, PerAppProxyMode::exclude}, name);
}

QString textOf(PerAppProxyMode mode) {
    return QStringLiteral("PerAppProxyMode.") + nameOf(mode);
}

} // namespace zelno
