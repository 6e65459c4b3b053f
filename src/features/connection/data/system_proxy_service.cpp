#include "features/connection/data/system_proxy_service.h"

#include "core/directories/app_directories.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace zelno {

SystemProxyService::SystemProxyService(std::shared_ptr<SystemProxyPort> port, QString savedFile)
    : m_port(std::move(port))
    , m_savedFile(std::move(savedFile)) {}

QCoro::Task<> SystemProxyService::point(quint16 port) {
    // Already saved: what is there now is ours, from an earlier point.
    if (!QFile::exists(m_savedFile)) {
        const std::optional<QJsonObject> current = co_await m_port->read();
        if (!current) {
            m_logger.info(QStringLiteral("no desktop proxy settings (GNOME or KDE) found: only the mixed port serves"));
            co_return;
        }
        QSaveFile file(m_savedFile);
        const QByteArray bytes = QJsonDocument(*current).toJson(QJsonDocument::Compact);
        // Never changed without a way back.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            m_logger.warning(QStringLiteral("desktop proxy settings left as they are: cannot save them to [") +
                             m_savedFile + QStringLiteral("]: ") + file.errorString());
            co_return;
        }
        QFile::setPermissions(m_savedFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString address = QLatin1String(kHost) + u':' + QString::number(port);
    const auto pointed = co_await m_port->point(QLatin1String(kHost), port);
    if (!pointed) {
        m_logger.warning(QStringLiteral("cannot point the desktop proxy settings at [") + address +
                         QStringLiteral("]: ") + pointed.error());
        co_return;
    }
    m_logger.info(QStringLiteral("desktop proxy settings point at [") + address + u']');
}

QCoro::Task<> SystemProxyService::restore() {
    QFile file(m_savedFile);
    if (!file.open(QIODevice::ReadOnly))
        co_return;
    const QJsonDocument saved = QJsonDocument::fromJson(file.readAll());
    file.close();
    if (!saved.isObject()) {
        m_logger.warning(QStringLiteral("saved desktop proxy settings are unreadable, dropped: [") + m_savedFile +
                         u']');
        QFile::remove(m_savedFile);
        co_return;
    }
    const auto restored = co_await m_port->restore(saved.object());
    if (!restored) {
        // Kept: the next start tries again.
        m_logger.warning(QStringLiteral("cannot restore the desktop proxy settings: ") + restored.error());
        co_return;
    }
    QFile::remove(m_savedFile);
    m_logger.info(QStringLiteral("desktop proxy settings restored"));
}

std::shared_ptr<SystemProxyService> makeSystemProxyService(Ref& ref) {
    const AppDirectoriesRecord directories = ref.watch(appDirectoriesProvider).requireValue();
    return std::make_shared<SystemProxyService>(
        ref.watch(systemProxyPortProvider), QDir(directories.baseDir).filePath(QStringLiteral("system-proxy.json")));
}

} // namespace zelno
