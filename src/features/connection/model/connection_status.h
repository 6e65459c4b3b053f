#pragma once

#include "core/localization/text_lookup.h"
#include "features/connection/model/connection_failure.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <variant>

namespace zelno {

// No connection; the failure says why the last attempt or the core stopped, none when it simply stopped.
struct Disconnected {
    std::optional<ConnectionFailure> connectionFailure;
    friend bool operator==(const Disconnected&, const Disconnected&) = default;
};
struct Connecting {
    friend bool operator==(const Connecting&, const Connecting&) = default;
};
struct Connected {
    friend bool operator==(const Connected&, const Connected&) = default;
};
struct Disconnecting {
    friend bool operator==(const Disconnecting&, const Disconnecting&) = default;
};

// The connection's state as the core reports it.
using ConnectionStatus = std::variant<Disconnected, Connecting, Connected, Disconnecting>;

// "ConnectionStatus.disconnected(connectionFailure: <failure or null>)", "ConnectionStatus.connecting()", ...
QString textOf(const Disconnected& status);
QString textOf(const Connecting& status);
QString textOf(const Connected& status);
QString textOf(const Disconnecting& status);
QString textOf(const ConnectionStatus& status);

// The status label; a disconnected status reads "Tap to connect" whether it carries a failure or not.
QString present(const ConnectionStatus& status, const TextLookup& t);
// The status word of log lines: "DISCONNECTED", "CONNECTION FAILURE: <failure>", "CONNECTING", "CONNECTED",
// "DISCONNECTING".
QString format(const ConnectionStatus& status);

} // namespace zelno

template <> struct std::hash<zelno::ConnectionStatus> {
    std::size_t operator()(const zelno::ConnectionStatus& status) const noexcept;
};
