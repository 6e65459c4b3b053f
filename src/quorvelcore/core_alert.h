#pragma once

#include <QString>

namespace zelno {

// Why the core stopped, in this order.
enum class CoreAlert {
    requestVPNPermission,
    requestNotificationPermission,
    emptyConfiguration,
    startCommandServer,
    createService,
    startService,
    alreadyStarted,
    startFailed,
};

// The value's name, e.g. "startFailed".
QString coreAlertName(CoreAlert alert);
// "CoreAlert." followed by the name.
QString textOf(CoreAlert alert);

} // namespace zelno
