/*
 * Gives a registrar a fixed text that tells only whether one is set.
 */
#include "app/deep_links/url_scheme_registrar.h"

namespace zelno {

QString textOf(const std::shared_ptr<UrlSchemeRegistrar>& registrar) {
    return registrar ? QStringLiteral("Instance of 'UrlSchemeRegistrar'") : QStringLiteral("null");
}

} // namespace zelno
