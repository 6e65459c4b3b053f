#pragma once

#include "core/logger/logger.h"
#include "core/notification/toast_layer.h"
#include "state/providers.h"

#include <memory>
#include <optional>

namespace zelno {

// The app's toasts: at most one on screen, a new one first dismissing the one shown. Toasts need the toast layer,
// which exists once the root component is on screen; before that a request is logged and nothing is shown.
//
//   container.read(inAppNotificationControllerProvider)->showSuccessToast(t.text(u"..."));
class InAppNotificationController final {
public:
    static constexpr Millis errorDuration{5000};
    static constexpr Millis defaultDuration{3000};
    // Bottom centre, 16 from the left and right edges, 80 from the bottom.
    static const ToastPlacement placement;

    // Each returns the toast shown, or none when there is no toast layer yet.
    std::optional<Toast> showErrorToast(const QString& message);
    std::optional<Toast> showSuccessToast(const QString& message);
    std::optional<Toast> showInfoToast(const QString& message, std::optional<Millis> duration = std::nullopt);

    // The root component's overlay hands its layer over while it is on screen.
    void attachLayer(std::shared_ptr<ToastLayer> layer);
    void detachLayer(const ToastLayer* layer);

private:
    std::optional<Toast> show(const QString& message, NotificationType type, Millis duration);

    std::weak_ptr<ToastLayer> m_layer;
    const Logger m_logger = Logger::forType<InAppNotificationController>();
};

extern const Provider<std::shared_ptr<InAppNotificationController>> inAppNotificationControllerProvider;

} // namespace zelno
