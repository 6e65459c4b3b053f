/*
 * Builds the SOCKS link for sharing the proxy, in its real and masked forms. Both go through one
 * helper, so they differ only in the password part.
 */
#include "features/settings/model/lan_sharing.h"

#include <QUrl>

namespace zelno {

namespace {

// Expects the password already encoded and inserts it as it stands; an empty one drops the user
// name as well.
QString withUser(const QString& encodedPassword, const QString& address, qint64 port) {
    const QString host = address + u':' + QString::number(port);
    if (encodedPassword.isEmpty())
        return QStringLiteral("socks://") + host;
    return QStringLiteral("socks://") + LanSharing::user + u':' + encodedPassword + u'@' + host;
}

} // namespace

QString LanSharing::link(const QString& address, qint64 port, const QString& password) {
    return withUser(QString::fromLatin1(QUrl::toPercentEncoding(password)), address, port);
}

QString LanSharing::qrData(const QString& link) {
    return QStringLiteral("#profile-title: LAN only\n") + link + QStringLiteral("#LAN only");
}

QString LanSharing::maskedLink(const QString& address, qint64 port, const QString& password) {
    return withUser(maskedPassword(password), address, port);
}

QString LanSharing::maskedPassword(const QString& password) {
    // Empty stays empty, so maskedLink also omits the user part when no password is set.
    return password.isEmpty() ? QString() : QString(8, QChar(0x2022));
}

} // namespace zelno
