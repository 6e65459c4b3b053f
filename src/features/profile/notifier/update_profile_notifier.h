#pragma once

#include "core/logger/logger.h"
#include "features/profile/model/profile_entity.h"
#include "state/providers.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace zelno {

// Updates one remote profile on request and tells the user how it went; one notifier per profile identifier. The
// value is idle (data false), loading while the update runs, data true after a success or the error of the last
// failure. After updating the active profile while connected, the core restarts with it.
class UpdateProfileNotifier : public Notifier<AsyncValue<bool>, QString> {
public:
    AsyncValue<bool> build(Ref& ref) override;

    QCoro::Task<> updateProfile(RemoteProfileEntity profile);

private:
    QCoro::Task<> update(RemoteProfileEntity profile);

    const Logger m_logger = Logger::forType<UpdateProfileNotifier>();
};

inline const auto updateProfileNotifierProvider =
    NotifierProvider<UpdateProfileNotifier>::family<QString>("updateProfileNotifierProvider")
        .disposeDelay(std::chrono::seconds(60));

} // namespace zelno
