#pragma once

#include "app/app_binding.h"

#include <memory>

namespace zelno {

class DesktopSystemTray;
class DesktopWindow;
class ZelnoApplication;

// The start-up's view of the desktop: the main window holds the first frame (it is not shown before the root
// component is in it), the application object catches uncaught errors, and the desktop's window, tray, keychain and
// link launcher serve the ports.
class DesktopBinding final : public AppBinding {
public:
    explicit DesktopBinding(ZelnoApplication& application);
    ~DesktopBinding() override;

    void holdFirstFrame() override;
    void releaseFirstFrame() override;
    void installUncaughtErrorHook(UncaughtErrorHook hook) override;
    std::vector<Override> platformOverrides() override;
    void runApp(ProviderContainer& scope) override;

private:
    ZelnoApplication& m_application;
    std::shared_ptr<DesktopWindow> m_window;
    std::shared_ptr<DesktopSystemTray> m_tray;
};

} // namespace zelno
