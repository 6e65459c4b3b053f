#pragma once

#include "core/model/exception_handler.h"
#include "features/connection/model/connection_failure.h"
#include "features/connection/model/connection_status.h"
#include "features/profile/model/profile_entity.h"
#include "singbox/model/singbox_config_option.h"
#include "state/stream.h"

#include <optional>

namespace zelno {

// The only code that sets up, configures, starts, restarts and stops the core for the connection.
class ConnectionRepository {
public:
    virtual ~ConnectionRepository() = default;

    // The core's status as connection statuses: the newest first, then every change.
    virtual Stream<ConnectionStatus> watchConnectionStatus() = 0;
    // Sets the core up the first time, hands it the profile's option record and starts it with the profile.
    virtual TaskEither<void, ConnectionFailure> connect(ProfileEntity profile, bool disableMemoryLimit) = 0;
    virtual TaskEither<void, ConnectionFailure> disconnect() = 0;
    // Hands the core the profile's option record and restarts it with the profile.
    virtual TaskEither<void, ConnectionFailure> reconnect(ProfileEntity profile, bool disableMemoryLimit) = 0;
    // The record most recently handed to the core by this repository; none before the first connect or reconnect.
    virtual std::optional<SingboxConfigOption> lastAppliedOption() const = 0;
};

} // namespace zelno
