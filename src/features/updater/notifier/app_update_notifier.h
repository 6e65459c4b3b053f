#pragma once

#include "core/logger/logger.h"
#include "features/updater/model/app_update_state.h"
#include "state/providers.h"

namespace zelno {

// The about page's "Check for update": update checking is disabled in this build, so a check makes no request.
class AppUpdateNotifier final : public Notifier<AppUpdateState> {
public:
    AppUpdateState build(Ref&) override { return AppUpdateState::initial; }
    AppUpdateState check();

private:
    const Logger m_logger = Logger::forType<AppUpdateNotifier>();
};

inline const auto appUpdateNotifierProvider =
    NotifierProvider<AppUpdateNotifier>(QStringLiteral("appUpdateNotifierProvider")).keepAlive();

} // namespace zelno
