/*
 * Turns a mode into its name and back. The name is what the table stores, so changing one here
 * cuts off existing rows.
 */
#include "core/db/app_proxy_mode.h"

#include "core/utils/enum_by_name.h"

#include <array>

namespace zelno {

QString nameOf(AppProxyMode mode) {
    switch (mode) {
    case AppProxyMode::include:
        return QStringLiteral("include");
    case AppProxyMode::exclude:
        return QStringLiteral("exclude");
    }
    Q_UNREACHABLE();
}

std::optional<AppProxyMode> appProxyModeByName(QStringView name) {
    // A mode missing from this array is not found by name.
    return enumByName(std::array{AppProxyMode::include, AppProxyMode::exclude}, name);
}

QString textOf(AppProxyMode mode) {
    return QStringLiteral("AppProxyMode.") + nameOf(mode);
}

} // namespace zelno
