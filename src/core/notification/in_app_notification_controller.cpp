/*
 * Puts the app's toasts on whichever layer is currently attached. The three public show methods
 * differ only in kind and duration and meet in the private show, which clears the layer first. The
 * layer is held weakly, so whoever attaches it must keep it alive.
 */
#include "core/notification/in_app_notification_controller.h"

namespace zelno {

const Provider<std::shared_ptr<InAppNotificationController>>
    inAppNotificationControllerProvider("inAppNotificationControllerProvider",
                                        [](Ref&) { return std::make_shared<InAppNotificationController>(); });

const ToastPlacement InAppNotificationController::placement{Qt::AlignBottom | Qt::AlignHCenter,
                                                            QMargins(16, 0, 16, 80)};

std::optional<Toast> InAppNotificationController::showErrorToast(const QString& message) {
    return show(message, NotificationType::error, errorDuration);
}

std::optional<Toast> InAppNotificationController::showSuccessToast(const QString& message) {
    return show(message, NotificationType::success, defaultDuration);
}

std::optional<Toast> InAppNotificationController::showInfoToast(const QString& message,
                                                                std::optional<Millis> duration) {
    // Only info toasts let the caller choose the duration; without one they stay 3000 ms.
    return show(message, NotificationType::info, duration.value_or(defaultDuration));
}

void InAppNotificationController::attachLayer(std::shared_ptr<ToastLayer> layer) {
    m_layer = std::move(layer);
}

void InAppNotificationController::detachLayer(const ToastLayer* layer) {
    // Only the attached layer can detach itself: if B was attached after A, a late detach of A
    // leaves B in place.
    if (m_layer.lock().get() == layer)
        m_layer.reset();
}

std::optional<Toast> InAppNotificationController::show(const QString& message, NotificationType type, Millis duration) {
    // The locked pointer keeps the layer alive through both calls below.
    const std::shared_ptr<ToastLayer> layer = m_layer.lock();
    if (!layer) {
        m_logger.warning(QStringLiteral("failed to show notification, overlay may not be ready"),
                         QStringLiteral("no toast layer is on screen"));
        return std::nullopt;
    }
    // This has to come before show, or the new toast would be dismissed as well. It clears every
    // toast on the layer, including any a CustomToast put there.
    layer->dismissAll();
    return layer->show(message, type, duration, placement);
}

} // namespace zelno
