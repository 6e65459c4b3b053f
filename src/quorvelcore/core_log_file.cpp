#include "quorvelcore/core_log_file.h"

#include <QDateTime>
#include <QStringList>

namespace zelno {

CoreLogFile::CoreLogFile(QString path)
    : m_path(std::move(path)) {}

QString CoreLogFile::formatLines(const qcore::LogMessage& message) {
    const qint64 millis = message.time().seconds() * 1000 + message.time().nanos() / 1'000'000;
    const QString prefix =
        QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")) + u' ' +
        QString::fromStdString(qcore::LogLevel_Name(message.level())) + QStringLiteral(" [") +
        QString::fromStdString(qcore::LogType_Name(message.type())).toLower() + QStringLiteral("] ");
    QString text;
    for (const auto& line : QString::fromStdString(message.message()).split(u'\n'))
        text += prefix + line + u'\n';
    return text;
}

void CoreLogFile::append(const qcore::LogMessage& message) {
    if (!m_openAttempted) {
        m_openAttempted = true;
        // Append mode: the start-up empties the file while it may already be open, which leaves no hole.
        auto file = std::make_unique<QFile>(m_path);
        if (file->open(QIODevice::WriteOnly | QIODevice::Append)) {
            file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            m_file = std::move(file);
        } else {
            m_logger.warning(QStringLiteral("cannot open the core's log file [") + m_path + QStringLiteral("]: ") +
                             file->errorString());
        }
    }
    if (!m_file)
        return;
    m_file->write(formatLines(message).toUtf8());
    m_file->flush();
}

} // namespace zelno
