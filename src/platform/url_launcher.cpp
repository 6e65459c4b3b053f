/*
 * Tells only whether a launcher is set, not which implementation it is.
 */
#include "platform/url_launcher.h"

namespace zelno {

QString textOf(const std::shared_ptr<UrlLauncher>& launcher) {
    return launcher ? QStringLiteral("Instance of 'UrlLauncher'") : QStringLiteral("null");
}

} // namespace zelno
