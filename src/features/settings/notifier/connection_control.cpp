/*
 * Gives a connection control handle a fixed text form, "null" when empty.
 */
#include "features/settings/notifier/connection_control.h"

namespace zelno {

QString textOf(const std::shared_ptr<ConnectionControl>& control) {
    return control ? QStringLiteral("Instance of 'ConnectionControl'") : QStringLiteral("null");
}

} // namespace zelno
