#pragma once

#include "core/logger/logger.h"
#include "state/providers.h"

#include <cstdint>

namespace zelno {

// The tray icon: its icon, tooltip and context menu follow the connection state, the active proxy's delay, the
// service mode and the language; the icon shows or hides the window, the menu connects, switches the service mode
// and quits. Fails where the desktop has no tray, an ordinary case, so the failure is yielded rather than thrown; true
// once the tray is set up.
class SystemTrayNotifier : public SettledAsyncNotifier<bool> {
public:
    QCoro::Task<AsyncValue<bool>> build(Ref& ref) override;

    // Acts on the menu entry with `key`; completes when the action does.
    QCoro::Task<> onTrayMenuItemClick(QString key);

private:
    bool m_registered = false;
    // Set-ups can overlap; only the newest one may touch the tray.
    std::uint64_t m_generation = 0;
    const Logger m_logger = Logger::forType<SystemTrayNotifier>();
};

inline const auto systemTrayNotifierProvider = AsyncNotifierProvider<SystemTrayNotifier>("systemTrayNotifierProvider");

} // namespace zelno
