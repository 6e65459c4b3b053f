#pragma once

#include "platform/url_scheme_registrar.h"

#include <functional>

namespace zelno {

// Registers the schemes on a freedesktop session: a hidden application entry
// "<data>/applications/zelnovpn-url-handler.desktop" that opens each x-scheme-handler/<scheme> with the executable,
// made the default handler through xdg-mime where that is installed.
class XdgUrlSchemeRegistrar final : public UrlSchemeRegistrar {
public:
    static inline const QString entryName = QStringLiteral("zelnovpn-url-handler.desktop");
    // Starts a program with arguments and does not wait for it.
    using Launcher = std::function<void(const QString& program, const QStringList& arguments)>;

    // `dataHome` is the user's data folder ($XDG_DATA_HOME); `xdgMime` the path of xdg-mime, empty when missing.
    XdgUrlSchemeRegistrar(QString dataHome, QString executablePath, QString xdgMime, Launcher launcher);

    void registerSchemes(const QStringList& schemes) override;

    QString entryPath() const;
    QByteArray entryFile(const QStringList& schemes) const;

private:
    QString m_dataHome;
    QString m_executablePath;
    QString m_xdgMime;
    Launcher m_launcher;
};

} // namespace zelno
