/*
 * Names each notification kind for text forms; a value outside the enumerators gives an empty
 * string.
 */
#include "core/notification/notification_type.h"

namespace zelno {

QString textOf(NotificationType type) {
    switch (type) {
    case NotificationType::info:
        return QStringLiteral("NotificationType.info");
    case NotificationType::error:
        return QStringLiteral("NotificationType.error");
    case NotificationType::success:
        return QStringLiteral("NotificationType.success");
    }
    return {};
}

} // namespace zelno
