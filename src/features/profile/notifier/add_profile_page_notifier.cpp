/*
 * Holds one page value, which `build` sets and the two go methods replace.
 */
#include "features/profile/notifier/add_profile_page_notifier.h"

namespace zelno {

// Anything but `options` is worded as manual, so a further page would need its own case here.
QString textOf(AddProfilePages page) {
    return page == AddProfilePages::options ? QStringLiteral("AddProfilePages.options")
                                            : QStringLiteral("AddProfilePages.manual");
}

AddProfilePages AddProfilePageNotifier::build(Ref&) {
    return AddProfilePages::options;
}

void AddProfilePageNotifier::goOptions() {
    setState(AddProfilePages::options);
}

void AddProfilePageNotifier::goManual() {
    setState(AddProfilePages::manual);
}

} // namespace zelno
