#include "features/system_tray/notifier/system_tray_notifier.h"

#include "features/system_tray/data/system_tray_port.h"
#include "features/window/notifier/window_notifier.h"

#include <stdexcept>

namespace zelno {

QCoro::Task<bool> SystemTrayNotifier::build(Ref& ref) {
    const auto tray = ref.read(systemTrayPortProvider);
    if (!tray->isAvailable())
        throw std::runtime_error("the desktop has no system tray");
    ProviderContainer* container = &ref.container();
    tray->show(QStringLiteral("Zel VPN"), [container] { container->notifier(windowNotifierProvider).showOrHide(); });
    co_return true;
}

} // namespace zelno
