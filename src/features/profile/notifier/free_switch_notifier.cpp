/*
 * Holds one boolean that starts false and takes each value given.
 */
#include "features/profile/notifier/free_switch_notifier.h"

namespace zelno {

bool FreeSwitchNotifier::build(Ref&) {
    return false;
}

void FreeSwitchNotifier::onChange(bool on) {
    setState(on);
}

} // namespace zelno
