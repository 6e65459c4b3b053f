/*
 * Gives a tray port pointer a fixed text that tells set from null.
 */
#include "features/system_tray/data/system_tray_port.h"

namespace zelno {

QString textOf(const std::shared_ptr<SystemTrayPort>& tray) {
    return tray ? QStringLiteral("Instance of 'SystemTrayPort'") : QStringLiteral("null");
}

} // namespace zelno
