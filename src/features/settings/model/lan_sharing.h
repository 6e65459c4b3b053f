#pragma once

#include <QString>

namespace zelno {

// The link other devices on the local network use to reach the local proxy, and the forms it is handed out in.
class LanSharing final {
public:
    LanSharing() = delete;

    // The SOCKS user the core requires of LAN clients while a sharing password is set.
    static inline const QString user = QStringLiteral("quorvel");

    // "socks://quorvel:<password>@<address>:<port>", the password percent-encoded so that "@", ":" or "#" in it
    // keep the link whole; "socks://<address>:<port>" without a password.
    static QString link(const QString& address, qint64 port, const QString& password);
    // The link as a one-profile text titled "LAN only", which the QR code carries.
    static QString qrData(const QString& link);
    // The link with its password replaced by bullets, for showing on screen.
    static QString maskedLink(const QString& address, qint64 port, const QString& password);
    // A fixed row of bullets, so the screen tells neither the password nor its length; empty without one.
    static QString maskedPassword(const QString& password);
};

} // namespace zelno
