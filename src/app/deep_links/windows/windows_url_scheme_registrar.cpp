/*
 * Passes each scheme, with the executable path given at construction, to WindowsProtocolHandler,
 * which writes the registry values; a repeated call writes the same values again.
 */
#include "app/deep_links/windows/windows_url_scheme_registrar.h"

#include "app/deep_links/windows_protocol_handler.h"

namespace zelno {

WindowsUrlSchemeRegistrar::WindowsUrlSchemeRegistrar(QString executablePath)
    : m_executablePath(std::move(executablePath)) {}

void WindowsUrlSchemeRegistrar::registerSchemes(const QStringList& schemes) {
    for (const QString& scheme : schemes)
        WindowsProtocolHandler::registerScheme(scheme, m_executablePath);
}

} // namespace zelno
