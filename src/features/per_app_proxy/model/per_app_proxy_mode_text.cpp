/*
 * Picks the translated title and message for a per-app mode, and the list a mode works on, if it
 * has one.
 */
#include "features/per_app_proxy/model/per_app_proxy_mode_text.h"

namespace zelno {

ModePresentation present(PerAppProxyMode mode, const Translations& t) {
    const auto& modes = t.pages.settings.routing.generalOptions.perAppProxy.modes;
    switch (mode) {
    case PerAppProxyMode::off:
        return {modes.all(), modes.allMsg()};
    case PerAppProxyMode::include:
        return {modes.proxy(), modes.proxyMsg()};
    case PerAppProxyMode::exclude:
        return {modes.bypass(), modes.bypassMsg()};
    }
    // Reached only by a value outside the enumerators; both texts are then empty.
    return {};
}

ModePresentation present(AppProxyMode mode, const Translations& t) {
    // Goes through the mode of the same name, so a list and its mode share one wording.
    return present(mode == AppProxyMode::include ? PerAppProxyMode::include : PerAppProxyMode::exclude, t);
}

std::optional<AppProxyMode> listKindOf(PerAppProxyMode mode) {
    switch (mode) {
    case PerAppProxyMode::off:
        return std::nullopt;
    case PerAppProxyMode::include:
        return AppProxyMode::include;
    case PerAppProxyMode::exclude:
        return AppProxyMode::exclude;
    }
    return std::nullopt;
}

} // namespace zelno
