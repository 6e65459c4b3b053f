#pragma once

#include "core/notification/alert_type.h"
#include "core/notification/toast_layer.h"

#include <optional>

namespace zelno {

// An error toast tied to one place of the window, beside whatever the notification controller shows.
struct CustomToast {
    // Bottom left in every text direction.
    static const ToastPlacement placement;

    QString message;
    AlertType type = AlertType::error;
    QString icon;
    Millis duration{5000};

    bool operator==(const CustomToast&) const = default;

    // Shows the toast on `layer` without dismissing the others; none when there is no layer.
    std::optional<Toast> show(ToastLayer* layer) const;
};

QString textOf(const CustomToast& toast);

} // namespace zelno
