#include "core/db/app_proxy_mode.h"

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
    for (auto mode : {AppProxyMode::include, AppProxyMode::exclude}) {
        if (nameOf(mode) == name)
            return mode;
    }
    return std::nullopt;
}

QString textOf(AppProxyMode mode) {
    return QStringLiteral("AppProxyMode.") + nameOf(mode);
}

} // namespace zelno
