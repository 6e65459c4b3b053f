/*
 * Adds one per restart, so the new state differs from the old.
 */
#include "quorvelcore/core_restart_signal.h"

namespace zelno {

int CoreRestartSignal::build(Ref&) {
    return 0;
}

void CoreRestartSignal::restart() {
    setState(state() + 1);
}

} // namespace zelno
