#pragma once

#include "platform/url_scheme_registrar.h"

namespace zelno {

// Registers each scheme for the current user in the Windows registry.
class WindowsUrlSchemeRegistrar final : public UrlSchemeRegistrar {
public:
    explicit WindowsUrlSchemeRegistrar(QString executablePath);
    void registerSchemes(const QStringList& schemes) override;

private:
    QString m_executablePath;
};

} // namespace zelno
