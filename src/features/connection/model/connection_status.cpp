/*
 * Gives a connection status its three texts: a structured form that also feeds the hash, a
 * translated label, and a short word for log lines. A failure carried by a disconnected status
 * appears in the structured form and the log word, but not in the label.
 */
#include "features/connection/model/connection_status.h"

#include <QHash>

namespace zelno {

QString textOf(const Disconnected& status) {
    return QStringLiteral("ConnectionStatus.disconnected(connectionFailure: ") +
           (status.connectionFailure ? textOf(*status.connectionFailure) : QStringLiteral("null")) + u')';
}

QString textOf(const Connecting&) {
    return QStringLiteral("ConnectionStatus.connecting()");
}

QString textOf(const Connected&) {
    return QStringLiteral("ConnectionStatus.connected()");
}

QString textOf(const Disconnecting&) {
    return QStringLiteral("ConnectionStatus.disconnecting()");
}

QString textOf(const ConnectionStatus& status) {
    // Each case needs its own overload above. Without one, the value could convert back to
    // ConnectionStatus and call this function again without end.
    return std::visit([](const auto& active) { return textOf(active); }, status);
}

QString present(const ConnectionStatus& status, const TextLookup& t) {
    if (std::holds_alternative<Connecting>(status))
        return t.text(QStringLiteral("connection.connecting"));
    if (std::holds_alternative<Connected>(status))
        return t.text(QStringLiteral("connection.connected"));
    if (std::holds_alternative<Disconnecting>(status))
        return t.text(QStringLiteral("connection.disconnecting"));
    // Disconnected is left to this fallback, so a status added later would show this label too
    // until it is tested above.
    return t.text(QStringLiteral("connection.tapToConnect"));
}

QString format(const ConnectionStatus& status) {
    if (const auto* disconnected = std::get_if<Disconnected>(&status)) {
        return disconnected->connectionFailure
                   ? QStringLiteral("CONNECTION FAILURE: ") + textOf(*disconnected->connectionFailure)
                   : QStringLiteral("DISCONNECTED");
    }
    if (std::holds_alternative<Connecting>(status))
        return QStringLiteral("CONNECTING");
    if (std::holds_alternative<Connected>(status))
        return QStringLiteral("CONNECTED");
    // Only Disconnecting remains here, the other three having returned.
    return QStringLiteral("DISCONNECTING");
}

} // namespace zelno

std::size_t std::hash<zelno::ConnectionStatus>::operator()(const zelno::ConnectionStatus& status) const noexcept {
    return qHash(zelno::textOf(status), status.index());
}
