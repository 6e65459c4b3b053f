#pragma once

#include "core/notification/notification_type.h"

#include <QString>

namespace zelno {

// The kind of a custom toast.
enum class AlertType { info, error, success };

// The toast layer's kind of the same name.
NotificationType notificationTypeOf(AlertType type);
// "AlertType.error"
QString textOf(AlertType type);

} // namespace zelno
