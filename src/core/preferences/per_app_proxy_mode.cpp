#include "core/preferences/per_app_proxy_mode.h"

namespace zelno {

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
    for (const auto mode : {PerAppProxyMode::off, PerAppProxyMode::include, PerAppProxyMode::exclude})
        if (nameOf(mode) == name)
            return mode;
    return std::nullopt;
}

QString textOf(PerAppProxyMode mode) {
    return QStringLiteral("PerAppProxyMode.") + nameOf(mode);
}

} // namespace zelno
