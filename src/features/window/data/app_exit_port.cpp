/*
 * Gives an exit port a fixed text that tells only whether one is set.
 */
#include "features/window/data/app_exit_port.h"

namespace zelno {

QString textOf(const std::shared_ptr<AppExitPort>& exit) {
    return exit ? QStringLiteral("Instance of 'AppExitPort'") : QStringLiteral("null");
}

} // namespace zelno
