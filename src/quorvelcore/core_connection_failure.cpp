#include "quorvelcore/core_connection_failure.h"

#include "core/model/error_text.h"

namespace zelno {

namespace {

QString orNull(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}

QString withMessage(const char* name, const std::optional<QString>& message) {
    return QStringLiteral("ConnectionFailure.") + QLatin1String(name) + QStringLiteral("(message: ") + orNull(message) +
           u')';
}

} // namespace

UnexpectedConnectionFailure UnexpectedConnectionFailure::withText(const QString& text) {
    UnexpectedConnectionFailure failure;
    failure.error = std::make_exception_ptr(text);
    return failure;
}

QString textOf(const UnexpectedConnectionFailure& failure) {
    return QStringLiteral("ConnectionFailure.unexpected(error: ") + errorText(failure.error) +
           QStringLiteral(", stackTrace: ") +
           (failure.stackTrace.isEmpty() ? QStringLiteral("null") : failure.stackTrace) + u')';
}

QString textOf(const MissingVpnPermission& failure) {
    return withMessage("missingVpnPermission", failure.message);
}

QString textOf(const MissingNotificationPermission& failure) {
    return withMessage("missingNotificationPermission", failure.message);
}

QString textOf(const InvalidConfig& failure) {
    return withMessage("invalidConfig", failure.message);
}

} // namespace zelno
