/*
 * Makes the `Navigation` holder that the provider hands out; it starts without a router, and its
 * text form is a constant.
 */
#include "features/common/notifier/navigation.h"

namespace zelno {

const Provider<std::shared_ptr<Navigation>> navigationProvider("navigationProvider",
                                                               [](Ref&) { return std::make_shared<Navigation>(); });

QString textOf(const std::shared_ptr<Navigation>&) {
    return QStringLiteral("Navigation");
}

} // namespace zelno

// The header declares these instances with `extern`; the empty first argument defines them here.
ZELNO_STATE_INSTANCES(, std::shared_ptr<zelno::Navigation>)
ZELNO_PROVIDER_INSTANCES(, std::shared_ptr<zelno::Navigation>)
