#pragma once

// The cases of the connection's failure that the core link itself builds. The connection feature's failure union
// takes these four cases over and adds its own.

#include "core/model/unexpected_failure.h"

#include <QString>
#include <optional>
#include <variant>

namespace zelno {

// Made here with a text as its error (`withText`), or with the error a core call failed with.
using UnexpectedConnectionFailure = UnexpectedFailureOf<"ConnectionFailure">;

struct MissingVpnPermission {
    std::optional<QString> message;
    friend bool operator==(const MissingVpnPermission&, const MissingVpnPermission&) = default;
};

struct MissingNotificationPermission {
    std::optional<QString> message;
    friend bool operator==(const MissingNotificationPermission&, const MissingNotificationPermission&) = default;
};

struct InvalidConfig {
    std::optional<QString> message;
    friend bool operator==(const InvalidConfig&, const InvalidConfig&) = default;
};

using CoreConnectionFailure =
    std::variant<UnexpectedConnectionFailure, MissingVpnPermission, MissingNotificationPermission, InvalidConfig>;

// "ConnectionFailure.missingVpnPermission(message: <message>)", and alike for the other two.
QString textOf(const MissingVpnPermission& failure);
QString textOf(const MissingNotificationPermission& failure);
QString textOf(const InvalidConfig& failure);

} // namespace zelno
