/*
 * Passes core error messages on unchanged to the in-app controller, which it keeps alive by
 * sharing its ownership.
 */
#include "app/notification_core_error_toast.h"

namespace zelno {

NotificationCoreErrorToast::NotificationCoreErrorToast(std::shared_ptr<InAppNotificationController> controller)
    : m_controller(std::move(controller)) {}

void NotificationCoreErrorToast::showErrorToast(const QString& message) {
    m_controller->showErrorToast(message);
}

} // namespace zelno
