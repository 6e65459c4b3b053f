/*
 * Gives a window pointer a fixed text form, telling null apart.
 */
#include "features/window/data/window_port.h"

namespace zelno {

QString textOf(const std::shared_ptr<WindowPort>& window) {
    return window ? QStringLiteral("Instance of 'WindowPort'") : QStringLiteral("null");
}

} // namespace zelno
