#pragma once

#include "features/window/data/window_port.h"
#include "state/providers.h"

namespace zelno {

// The window controller: prepares the window and shows or hides it. Its value is true once the window is prepared.
class WindowNotifier : public AsyncNotifier<bool> {
public:
    QCoro::Task<bool> build(Ref& ref) override;

    QCoro::Task<> show(bool focus = true);
    QCoro::Task<> hide();
    QCoro::Task<> showOrHide();
    // Stands in for hiding where the desktop has no tray to bring the window back.
    QCoro::Task<> minimise();
    // Ends the app once pending preference writes are on disk.
    QCoro::Task<> exit();

private:
    std::shared_ptr<WindowPort> port();
};

inline const auto windowNotifierProvider = AsyncNotifierProvider<WindowNotifier>("windowNotifierProvider");

} // namespace zelno
