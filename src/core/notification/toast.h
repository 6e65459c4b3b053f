#pragma once

#include "core/notification/notification_type.h"
#include "core/notification/toast_placement.h"
#include "state/scheduler.h"

#include <QString>

namespace zelno {

// One toast on the toast layer.
struct Toast {
    quint64 id = 0;
    QString message;
    NotificationType type = NotificationType::info;
    // Closes by itself this long after it was shown.
    Millis duration{0};
    ToastPlacement placement;
    // Empty for the kind's own icon.
    QString icon;

    bool operator==(const Toast&) const = default;
};

// "Toast(id: 1, type: NotificationType.error, duration: 5000ms, message: ...)"
QString textOf(const Toast& toast);

} // namespace zelno
