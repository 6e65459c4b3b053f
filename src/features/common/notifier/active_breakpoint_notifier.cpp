/*
 * Starts with no layout class and then holds whichever one was last reported through `update`.
 */
#include "features/common/notifier/active_breakpoint_notifier.h"

namespace zelno {

std::optional<Breakpoints> ActiveBreakpointNotifier::build(Ref&) {
    return std::nullopt;
}

void ActiveBreakpointNotifier::update(Breakpoints breakpoint) {
    if (state() != breakpoint)
        setState(breakpoint);
}

} // namespace zelno
