/*
 * Writes three of the connection failure cases as one-line text, all through one helper that gives
 * the case name and message the same shape.
 */
#include "quorvelcore/core_connection_failure.h"

#include "core/model/error_text.h"

namespace zelno {

namespace {

// An absent message reads "null"; a present but empty one leaves nothing after "message: ".
QString orNull(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}

QString withMessage(const char* name, const std::optional<QString>& message) {
    return QStringLiteral("ConnectionFailure.") + QLatin1String(name) + QStringLiteral("(message: ") + orNull(message) +
           u')';
}

} // namespace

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
