/*
 * Maps alert kinds to the toast layer's kinds and names them for text forms.
 */
#include "core/notification/alert_type.h"

namespace zelno {

NotificationType notificationTypeOf(AlertType type) {
    switch (type) {
    case AlertType::info:
        return NotificationType::info;
    case AlertType::error:
        return NotificationType::error;
    case AlertType::success:
        return NotificationType::success;
    }
    // A value outside the enumerators is shown as info. The switch has no default, so compilers
    // can warn when a new kind is left out.
    return NotificationType::info;
}

QString textOf(AlertType type) {
    switch (type) {
    case AlertType::info:
        return QStringLiteral("AlertType.info");
    case AlertType::error:
        return QStringLiteral("AlertType.error");
    case AlertType::success:
        return QStringLiteral("AlertType.success");
    }
    return {};
}

} // namespace zelno
