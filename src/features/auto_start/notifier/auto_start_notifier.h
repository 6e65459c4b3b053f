#pragma once

#include "core/logger/logger.h"
#include "state/providers.h"

namespace zelno {

// Whether the app starts when the user logs in. Read at start and again every 900 s, so a change made in the
// system's start-up settings shows up; switched by the general settings page.
class AutoStartNotifier : public AsyncNotifier<bool> {
public:
    static constexpr Millis statusInterval{900'000};

    QCoro::Task<bool> build(Ref& ref) override;

    // Each leaves the value as it was and fails when the change could not be made.
    QCoro::Task<> enable();
    QCoro::Task<> disable();
    QCoro::Task<bool> updateStatus();

private:
    void scheduleStatus();

    Timer m_statusTimer;
    const Logger m_logger = Logger::forType<AutoStartNotifier>();
};

inline const auto autoStartNotifierProvider = AsyncNotifierProvider<AutoStartNotifier>("autoStartNotifierProvider");

} // namespace zelno
