/*
 * Answers a manual update check at once, with the disabled state both stored and returned.
 */
#include "features/updater/notifier/app_update_notifier.h"

namespace zelno {

AppUpdateState AppUpdateNotifier::check() {
    m_logger.debug(QStringLiteral("update check disabled"));
    setState(AppUpdateState::disabled);
    return AppUpdateState::disabled;
}

} // namespace zelno
