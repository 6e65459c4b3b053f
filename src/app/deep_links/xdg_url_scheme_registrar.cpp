/*
 * Writes a desktop entry that lists the schemes as MIME types, then asks xdg-mime to make that
 * entry their default handler. registerSchemes() drives both steps, with the path from entryPath()
 * and the content from entryFile().
 */
#include "app/deep_links/xdg_url_scheme_registrar.h"

#include "platform/linux/desktop_entry.h"
#include "platform/save_file_atomically.h"

#include <QDir>

namespace zelno {

XdgUrlSchemeRegistrar::XdgUrlSchemeRegistrar(QString dataHome, QString executablePath, QString xdgMime,
                                             Launcher launcher)
    : m_dataHome(std::move(dataHome))
    , m_executablePath(std::move(executablePath))
    , m_xdgMime(std::move(xdgMime))
    , m_launcher(std::move(launcher)) {}

QString XdgUrlSchemeRegistrar::entryPath() const {
    return QDir(m_dataHome).filePath(QStringLiteral("applications/") + entryName);
}

QByteArray XdgUrlSchemeRegistrar::entryFile(const QStringList& schemes) const {
    QString mimeTypes;
    // Each type ends in a semicolon, the last one too: zelno and clash give
    // "x-scheme-handler/zelno;x-scheme-handler/clash;".
    for (const QString& scheme : schemes)
        mimeTypes += QStringLiteral("x-scheme-handler/") + scheme + u';';
    DesktopEntry entry;
    entry.set(QStringLiteral("Type"), QStringLiteral("Application"));
    entry.set(QStringLiteral("Name"), QStringLiteral("Zel VPN"));
    entry.set(QStringLiteral("Exec"), DesktopEntry::quoteExecArgument(m_executablePath) + QStringLiteral(" %u"));
    entry.set(QStringLiteral("Terminal"), QStringLiteral("false"));
    entry.set(QStringLiteral("NoDisplay"), QStringLiteral("true"));
    entry.set(QStringLiteral("MimeType"), mimeTypes);
    return entry.toBytes();
}

void XdgUrlSchemeRegistrar::registerSchemes(const QStringList& schemes) {
    // xdg-mime refers to the entry by its file name, so it is started only once the entry is
    // saved. Without xdg-mime the entry still stays in place.
    if (!saveFileAtomically(entryPath(), entryFile(schemes), DesktopEntry::fileMode) || m_xdgMime.isEmpty())
        return;
    QStringList arguments{QStringLiteral("default"), entryName};
    for (const QString& scheme : schemes)
        arguments << QStringLiteral("x-scheme-handler/") + scheme;
    m_launcher(m_xdgMime, arguments);
}

} // namespace zelno
