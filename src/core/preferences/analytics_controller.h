#pragma once

#include "core/logger/logger.h"
#include "state/providers.h"

namespace zelno {

// Analytics are always off: nothing is collected or sent. The switch only records that it is off.
class AnalyticsController : public AsyncNotifier<bool> {
public:
    QCoro::Task<bool> build(Ref& ref) override;

    QCoro::Task<> enableAnalytics();
    QCoro::Task<> disableAnalytics();

private:
    QCoro::Task<> storeDisabled();

    Logger m_logger = Logger::forType<AnalyticsController>();
};

inline const auto analyticsControllerProvider =
    AsyncNotifierProvider<AnalyticsController>("analyticsControllerProvider");

} // namespace zelno
