/*
 * Writes a toast's text form with its id, kind, duration in milliseconds and message, leaving out
 * placement and icon.
 */
#include "core/notification/toast.h"

namespace zelno {

QString textOf(const Toast& toast) {
    return QStringLiteral("Toast(id: ") + QString::number(toast.id) + QStringLiteral(", type: ") + textOf(toast.type) +
           QStringLiteral(", duration: ") + QString::number(toast.duration.count()) + QStringLiteral("ms, message: ") +
           toast.message + u')';
}

} // namespace zelno
