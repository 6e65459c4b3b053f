/*
 * Shows a toast at a fixed corner on a layer the caller supplies, translating its alert kind on
 * the way, and gives it a text form.
 */
#include "core/notification/custom_toast.h"

namespace zelno {

// Without AlignAbsolute, Qt would mirror AlignLeft to the right edge in right-to-left layouts.
const ToastPlacement CustomToast::placement{Qt::AlignBottom | Qt::AlignLeft | Qt::AlignAbsolute,
                                            QMargins(16, 0, 16, 80)};

std::optional<Toast> CustomToast::show(ToastLayer* layer) const {
    if (!layer)
        return std::nullopt;
    return layer->show(message, notificationTypeOf(type), duration, placement, icon);
}

QString textOf(const CustomToast& toast) {
    return QStringLiteral("CustomToast(type: ") + textOf(toast.type) + QStringLiteral(", duration: ") +
           QString::number(toast.duration.count()) + QStringLiteral("ms, message: ") + toast.message + u')';
}

} // namespace zelno
