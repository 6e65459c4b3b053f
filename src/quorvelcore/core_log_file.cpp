/*
 * Formats the core's log messages as stamped lines and appends them to a file opened at the first
 * message. Each message goes through formatLines(), which removes the core's own stamp with
 * unstamped() before it adds a UTC prefix.
 */
#include "quorvelcore/core_log_file.h"

#include <QDateTime>
#include <QStringList>
#include <string_view>

namespace zelno {

CoreLogFile::CoreLogFile(QString path)
    : m_path(std::move(path)) {}

QString CoreLogFile::formatLines(const qcore::LogMessage& message) {
    // Whole milliseconds: 5 s and 123456789 ns give 5123.
    const qint64 millis = message.time().seconds() * 1000 + message.time().nanos() / 1'000'000;
    const QString prefix =
        QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")) + u' ' +
        QString::fromStdString(qcore::LogLevel_Name(message.level())) + QStringLiteral(" [") +
        QString::fromStdString(qcore::LogType_Name(message.type())).toLower() + QStringLiteral("] ");
    QString text;
    // The split keeps empty parts, so a message ending in a newline adds a last line with the
    // prefix alone.
    for (const auto& line : unstamped(message.message()).split(u'\n'))
        text += prefix + line + u'\n';
    return text;
}

QString CoreLogFile::unstamped(const std::string& message) {
    static constexpr std::string_view kShape = "dddd/dd/dd dd:dd:dd ";
    // The length is checked first, so message[i] below stays within the text.
    bool stamped = message.size() >= kShape.size();
    for (std::size_t i = 0; stamped && i < kShape.size(); ++i) {
        const char c = message[i];
        stamped = kShape[i] == 'd' ? c >= '0' && c <= '9' : c == kShape[i];
    }
    return QString::fromStdString(stamped ? message.substr(kShape.size()) : message);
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
    // Flushed after each message, so that no line waits in QFile's buffer.
    m_file->flush();
}

} // namespace zelno
