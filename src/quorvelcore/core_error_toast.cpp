/*
 * Turns an error toast into a log warning that carries the toast's text along.
 */
#include "quorvelcore/core_error_toast.h"

#include "core/logger/logger.h"

namespace zelno {

void UnshownCoreErrorToast::showErrorToast(const QString& message) {
    Logger(QStringLiteral("UnshownCoreErrorToast"))
        .warning(QStringLiteral("failed to show notification, overlay may not be ready"), message);
}

} // namespace zelno
