#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/failure.h"
#include "features/connection/model/engine_reach.h"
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

// The options ask for a service the engine cannot reach; found before any consent is asked or anything is sent to
// the core.
struct EngineCannotReach {
    EngineService service;
    friend bool operator==(const EngineCannotReach&, const EngineCannotReach&) = default;
};

// Why a connect, disconnect or reconnect failed, or why the core stopped. The first, second, third and fifth cases
// come from the core link as they are.
using ConnectionFailure =
    std::variant<UnexpectedConnectionFailure, MissingVpnPermission, MissingNotificationPermission, InvalidConfigOption,
                 InvalidConfig, MissingWarpLicense, MissingPsiphonLicense, EngineCannotReach>;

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
// "ConnectionFailure.engineCannotReach(service: EngineService.warp)"
QString textOf(const EngineCannotReach& failure);

// The alert's title and message. The user reads the core's own reason without the names of the protocol around it
// (alert and message kinds such as "startFailed" or "START_SERVICE"); a profile none of whose servers the engine can
// serve is said in a sentence naming what it cannot serve.
ErrorPair present(const ConnectionFailure& failure, const TextLookup& t);

} // namespace zelno

template <> struct std::hash<zelno::ConnectionFailure> {
    std::size_t operator()(const zelno::ConnectionFailure& failure) const noexcept;
};
