#pragma once

#include "state/required_override.h"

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

// The app root overrides it with the desktop's registration, tests with a fake.
inline const RequiredOverride<std::shared_ptr<UrlSchemeRegistrar>>
    urlSchemeRegistrarProvider("urlSchemeRegistrarProvider");

} // namespace zelno
