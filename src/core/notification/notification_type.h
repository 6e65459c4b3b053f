#pragma once

#include <QString>

namespace zelno {

// The kind of an in-app toast; the toast layer gives each kind its colour and icon.
enum class NotificationType { info, error, success };

// "NotificationType.error"
QString textOf(NotificationType type);

} // namespace zelno
