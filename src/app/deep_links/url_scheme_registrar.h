#pragma once

#include "state/providers.h"

#include <QStringList>
#include <memory>

namespace zelno {

// Makes the desktop open links of the given schemes with this app. Failures are not reported: links then simply do
// not reach the app.
class UrlSchemeRegistrar {
public:
    virtual ~UrlSchemeRegistrar() = default;
    virtual void registerSchemes(const QStringList& schemes) = 0;
};

QString textOf(const std::shared_ptr<UrlSchemeRegistrar>& registrar);

// The app root overrides it with the desktop's registration, tests with a fake.
inline const auto urlSchemeRegistrarProvider = Provider<std::shared_ptr<UrlSchemeRegistrar>>(
    "urlSchemeRegistrarProvider",
    [](Ref&) -> std::shared_ptr<UrlSchemeRegistrar> { throw std::logic_error("override urlSchemeRegistrarProvider"); });

} // namespace zelno
