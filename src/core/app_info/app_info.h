#pragma once

#include "core/app_info/app_info_entity.h"
#include "state/providers.h"

namespace zelno {

// The app's information: the package metadata fixed at build time, the environment and the running system.
class AppInfo : public AsyncNotifier<AppInfoEntity> {
public:
    QCoro::Task<AppInfoEntity> build(Ref& ref) override;
};

ZELNO_ASYNC_STATE_INSTANCES(extern, AppInfoEntity)
ZELNO_ASYNC_NOTIFIER_PROVIDER_INSTANCES(extern, AppInfo)
inline const auto appInfoProvider = AsyncNotifierProvider<AppInfo>("appInfoProvider");

// "windows" or "linux".
QString runningOperatingSystem();

} // namespace zelno
