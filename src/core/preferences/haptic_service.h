#pragma once

#include "state/providers.h"

namespace zelno {

// Haptic feedback for user actions, on unless "haptic_feedback" holds false. Desktops have no haptic actuator, so
// the impacts do nothing there.
class HapticService : public Notifier<bool> {
public:
    bool build(Ref& ref) override;

    QCoro::Task<> lightImpact();
    QCoro::Task<> mediumImpact();
    QCoro::Task<> heavyImpact();
};

inline const auto hapticServiceProvider = NotifierProvider<HapticService>("hapticServiceProvider");

} // namespace zelno
