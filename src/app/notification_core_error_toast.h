#pragma once

#include "core/notification/in_app_notification_controller.h"
#include "quorvelcore/core_error_toast.h"

namespace zelno {

// The core service's error toast, shown by the app's notification controller.
class NotificationCoreErrorToast final : public CoreErrorToast {
public:
    explicit NotificationCoreErrorToast(std::shared_ptr<InAppNotificationController> controller);

    void showErrorToast(const QString& message) override;

private:
    std::shared_ptr<InAppNotificationController> m_controller;
};

} // namespace zelno
