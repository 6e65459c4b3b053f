/*
 * Remembers the desktop's proxy settings in a file before redirecting them, and uses that file to
 * undo the redirection later. point() writes the file first and changes the desktop only
 * afterwards; restore() hands the saved settings and the used ports to the port object, then
 * deletes the file once that has succeeded. The file is the only state the two share, so a restore
 * also works in a later run. Errors returned by the port object or the file save are logged, not
 * passed to the caller.
 */
#include "features/connection/data/system_proxy_service.h"

#include "core/directories/app_directories.h"
#include "platform/save_file_atomically.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace zelno {

SystemProxyService::SystemProxyService(std::shared_ptr<SystemProxyPort> port, QString savedFile)
    : m_port(std::move(port))
    , m_savedFile(std::move(savedFile)) {}

namespace {

// The saved file: what the desktop had ("desktop", as the port read it) and every port the desktop was pointed at
// since ("ports"), so that a restore can tell the app's settings from the user's.
const QString kDesktopKey = QStringLiteral("desktop");
const QString kPortsKey = QStringLiteral("ports");

// Has three outcomes: nullopt when the file cannot be opened, an empty object when its content is
// not usable, and otherwise the object with both keys present. Callers rely on the difference
// between nothing saved and something damaged.
std::optional<QJsonObject> readSaved(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument saved = QJsonDocument::fromJson(file.read(1024 * 1024));
    if (!saved.isObject() || !saved.object().value(kDesktopKey).isObject() ||
        !saved.object().value(kPortsKey).isArray())
        return QJsonObject();
    return saved.object();
}

QList<quint16> portsOf(const QJsonObject& saved) {
    QList<quint16> ports;
    for (const QJsonValue& port : saved.value(kPortsKey).toArray()) {
        // toInt() yields 0 for a fraction, so 80.5 is dropped just like 0 or 65536, and the cast
        // below cannot wrap.
        if (port.isDouble() && port.toInt() > 0 && port.toInt() <= 65535)
            ports.append(static_cast<quint16>(port.toInt()));
    }
    return ports;
}

} // namespace

QCoro::Task<> SystemProxyService::point(quint16 port) {
    // Already saved: what is there now is ours, from an earlier point.
    std::optional<QJsonObject> saved = readSaved(m_savedFile);
    if (!saved || saved->isEmpty()) {
        const std::optional<QJsonObject> current = co_await m_port->read();
        if (!current) {
            m_logger.info(QStringLiteral("no desktop proxy settings (GNOME or KDE) found: only the mixed port serves"));
            co_return;
        }
        saved = QJsonObject{{kDesktopKey, *current}, {kPortsKey, QJsonArray()}};
    }
    // The "desktop" entry of a usable file is never replaced; only the list grows. After
    // point(2334) and point(2335) it holds [2334, 2335], and a port already listed needs no new
    // write.
    if (!portsOf(*saved).contains(port)) {
        QJsonArray ports = saved->value(kPortsKey).toArray();
        ports.append(port);
        saved->insert(kPortsKey, ports);
        // Never changed without a way back.
        const auto written = saveFileAtomically(m_savedFile, QJsonDocument(*saved).toJson(QJsonDocument::Compact),
                                                QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!written) {
            m_logger.warning(QStringLiteral("desktop proxy settings left as they are: cannot save them to [") +
                             m_savedFile + QStringLiteral("]: ") + written.error());
            co_return;
        }
    }
    const QString address = QLatin1String(kHost) + u':' + QString::number(port);
    auto pointing = m_port->point(QLatin1String(kHost), port);
    const auto pointed = co_await std::move(pointing);
    // The file stays even though pointing failed, so a later restore() still finds what to put
    // back.
    if (!pointed) {
        m_logger.warning(QStringLiteral("cannot point the desktop proxy settings at [") + address +
                         QStringLiteral("]: ") + pointed.error());
        co_return;
    }
    m_logger.info(QStringLiteral("desktop proxy settings point at [") + address + u']');
}

QCoro::Task<> SystemProxyService::restore() {
    const std::optional<QJsonObject> saved = readSaved(m_savedFile);
    if (!saved)
        co_return;
    // Only damaged content gives an empty object here, since a usable one has both keys.
    if (saved->isEmpty()) {
        m_logger.warning(QStringLiteral("saved desktop proxy settings are unreadable, dropped: [") + m_savedFile +
                         u']');
        QFile::remove(m_savedFile);
        co_return;
    }
    auto restoring = m_port->restore(saved->value(kDesktopKey).toObject(), QLatin1String(kHost), portsOf(*saved));
    const auto restored = co_await std::move(restoring);
    if (!restored) {
        // Kept: the next start tries again.
        m_logger.warning(QStringLiteral("cannot restore the desktop proxy settings: ") + restored.error());
        co_return;
    }
    // Removed only after success: while the file exists, point() takes the desktop's settings from
    // it instead of reading them again.
    QFile::remove(m_savedFile);
    m_logger.info(QStringLiteral("desktop proxy settings restored"));
}

std::shared_ptr<SystemProxyService> makeSystemProxyService(Ref& ref) {
    const AppDirectoriesRecord directories = ref.watch(appDirectoriesProvider).requireValue();
    return std::make_shared<SystemProxyService>(
        ref.watch(systemProxyPortProvider), QDir(directories.baseDir).filePath(QStringLiteral("system-proxy.json")));
}

} // namespace zelno
