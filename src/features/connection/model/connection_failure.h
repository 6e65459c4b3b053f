#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/failure.h"
#include "features/settings/data/config_option_failure.h"
#include "quorvelcore/core_connection_failure.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <variant>

namespace zelno {

// The option record could not be built for the profile.
struct InvalidConfigOption {
    std::optional<QString> message;
    std::optional<ConfigOptionFailure> configOptionFailure;
    friend bool operator==(const InvalidConfigOption&, const InvalidConfigOption&) = default;
};

// The user declined the WARP terms during a connect.
struct MissingWarpLicense {
    friend bool operator==(const MissingWarpLicense&, const MissingWarpLicense&) = default;
};

// The user declined the Psiphon terms during a connect.
struct MissingPsiphonLicense {
    friend bool operator==(const MissingPsiphonLicense&, const MissingPsiphonLicense&) = default;
};

// Why a connect, disconnect or reconnect failed, or why the core stopped. The first, third and fifth cases come
// from the core link as they are.
using ConnectionFailure = std::variant<UnexpectedConnectionFailure, MissingVpnPermission, MissingNotificationPermission,
                                       InvalidConfigOption, InvalidConfig, MissingWarpLicense, MissingPsiphonLicense>;

ConnectionFailure toConnectionFailure(const CoreConnectionFailure& failure);
// The unexpected case carrying `text` as its error.
ConnectionFailure unexpectedConnectionFailure(const QString& text);
// The unexpected case carrying the exception being handled.
ConnectionFailure currentUnexpectedConnectionFailure();

// "ConnectionFailure.invalidConfigOption(message: <message>, configOptionFailure: <failure>)"
QString textOf(const InvalidConfigOption& failure);
// "ConnectionFailure.missiingWarpLicense()", the double i kept as the log lines have always shown it.
QString textOf(const MissingWarpLicense& failure);
// "ConnectionFailure.missingPsiphonLicense()"
QString textOf(const MissingPsiphonLicense& failure);

// The alert's title and message.
ErrorPair present(const ConnectionFailure& failure, const TextLookup& t);

} // namespace zelno

template <> struct std::hash<zelno::ConnectionFailure> {
    std::size_t operator()(const zelno::ConnectionFailure& failure) const noexcept;
};
