#pragma once

#include "app/app_binding.h"
#include "fakes/fake_app_exit.h"
#include "fakes/fake_auto_start.h"
#include "fakes/fake_dialog_host.h"
#include "fakes/fake_system_tray.h"
#include "fakes/fake_url_scheme_registrar.h"
#include "fakes/fake_window.h"

#include <memory>

namespace zelno::test {

// The start-up's toolkit for tests: fake window, tray, exit, launch at login and dialog host, in-memory secrets, and
// whatever overrides a test adds.
class FakeBinding final : public AppBinding {
public:
    void holdFirstFrame() override { frameHeld = true; }
    void releaseFirstFrame() override { frameHeld = false; }
    void installUncaughtErrorHook(UncaughtErrorHook hook) override { uncaughtErrorHook = std::move(hook); }
    std::vector<Override> platformOverrides() override;
    // Dialogs of the running app open on the fake host.
    void runApp(ProviderContainer& scope) override;
    // Records the refusal; closed at once.
    QCoro::Task<> refuseStart(StartRefusal refusal) override;

    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    std::shared_ptr<FakeSystemTray> tray = std::make_shared<FakeSystemTray>();
    std::shared_ptr<FakeAppExit> exit = std::make_shared<FakeAppExit>();
    std::shared_ptr<FakeAutoStart> autoStart = std::make_shared<FakeAutoStart>();
    std::shared_ptr<FakeDialogHost> dialogHost = std::make_shared<FakeDialogHost>();
    // The core of this test process, on a port of its own, so parallel test processes do not share one.
    Override core = privateCore();
    std::vector<Override> extraOverrides;
    bool frameHeld = false;
    UncaughtErrorHook uncaughtErrorHook;
    ProviderContainer* appScope = nullptr;
    std::optional<StartRefusal> refusal;

private:
    static Override privateCore();
};

} // namespace zelno::test
