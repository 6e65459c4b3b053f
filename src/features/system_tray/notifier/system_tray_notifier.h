#pragma once

#include "state/providers.h"

namespace zelno {

// The tray icon: "Zel VPN" as its tooltip; pressing it shows or hides the window. Fails where the desktop has no tray;
// true once the icon is in the tray.
class SystemTrayNotifier : public AsyncNotifier<bool> {
public:
    QCoro::Task<bool> build(Ref& ref) override;
};

inline const auto systemTrayNotifierProvider = AsyncNotifierProvider<SystemTrayNotifier>("systemTrayNotifierProvider");

} // namespace zelno
