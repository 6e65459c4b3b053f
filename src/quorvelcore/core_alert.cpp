/*
 * Gives each alert its name as text, with or without the type's prefix. `textOf` builds on
 * `coreAlertName`, so a new alert needs its case in one place only.
 */
#include "quorvelcore/core_alert.h"

namespace zelno {

QString coreAlertName(CoreAlert alert) {
    switch (alert) {
    case CoreAlert::requestVPNPermission:
        return QStringLiteral("requestVPNPermission");
    case CoreAlert::requestNotificationPermission:
        return QStringLiteral("requestNotificationPermission");
    case CoreAlert::emptyConfiguration:
        return QStringLiteral("emptyConfiguration");
    case CoreAlert::startCommandServer:
        return QStringLiteral("startCommandServer");
    case CoreAlert::createService:
        return QStringLiteral("createService");
    case CoreAlert::startService:
        return QStringLiteral("startService");
    case CoreAlert::alreadyStarted:
        return QStringLiteral("alreadyStarted");
    case CoreAlert::startFailed:
        return QStringLiteral("startFailed");
    }
    // Reached by a number that has no enumerator: the values run from 0 to 7, so 8 gives "8" here
    // and "CoreAlert.8" from `textOf`.
    return QString::number(static_cast<int>(alert));
}

QString textOf(CoreAlert alert) {
    return QStringLiteral("CoreAlert.") + coreAlertName(alert);
}

} // namespace zelno
