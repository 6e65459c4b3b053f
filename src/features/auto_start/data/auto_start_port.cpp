/*
 * Gives a debug text that tells only whether a port is set.
 */
#include "features/auto_start/data/auto_start_port.h"

namespace zelno {

QString textOf(const std::shared_ptr<AutoStartPort>& autoStart) {
    return autoStart ? QStringLiteral("Instance of 'AutoStartPort'") : QStringLiteral("null");
}

} // namespace zelno
