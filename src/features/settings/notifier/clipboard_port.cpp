/*
 * Gives a clipboard handle a fixed text form, "null" when it is empty.
 */
#include "features/settings/notifier/clipboard_port.h"

namespace zelno {

QString textOf(const std::shared_ptr<ClipboardPort>& clipboard) {
    return clipboard ? QStringLiteral("Instance of 'ClipboardPort'") : QStringLiteral("null");
}

} // namespace zelno
