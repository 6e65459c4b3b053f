#pragma once

#include "app/app_binding.h"
#include "features/system_tray/data/system_tray_port.h"
#include "features/window/data/window_port.h"

#include <memory>

namespace zelno::test {

class FakeWindow final : public WindowPort {
public:
    void initialise() override { initialised = true; }
    void show(bool withFocus) override {
        visible = true;
        focus = withFocus;
        ++showCount;
    }
    void hide() override { visible = false; }
    void minimise() override { minimised = true; }
    bool isVisible() const override { return visible; }

    bool initialised = false;
    bool visible = false;
    bool focus = false;
    bool minimised = false;
    int showCount = 0;
};

class FakeTray final : public SystemTrayPort {
public:
    bool isAvailable() const override { return available; }
    void show(const QString& text, std::function<void()> onActivated) override {
        toolTip = text;
        activate = std::move(onActivated);
    }

    bool available = true;
    QString toolTip;
    std::function<void()> activate;
};

// The start-up's toolkit for tests: fake window and tray, in-memory secrets, and whatever overrides a test adds.
class FakeBinding final : public AppBinding {
public:
    void holdFirstFrame() override { frameHeld = true; }
    void releaseFirstFrame() override { frameHeld = false; }
    void installUncaughtErrorHook(UncaughtErrorHook hook) override { uncaughtErrorHook = std::move(hook); }
    std::vector<Override> platformOverrides() override;
    void runApp(ProviderContainer& scope) override { appScope = &scope; }

    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>();
    // The core of this test process, on a port of its own, so parallel test processes do not share one.
    Override core = privateCore();
    std::vector<Override> extraOverrides;
    bool frameHeld = false;
    UncaughtErrorHook uncaughtErrorHook;
    ProviderContainer* appScope = nullptr;

private:
    static Override privateCore();
};

} // namespace zelno::test
