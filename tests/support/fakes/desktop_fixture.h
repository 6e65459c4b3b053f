#pragma once

#include "fakes/fake_app_exit.h"
#include "fakes/fake_auto_start.h"
#include "fakes/fake_system_tray.h"
#include "fakes/fake_url_scheme_registrar.h"
#include "fakes/fake_window.h"
#include "store_fixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace zelno::test {

// Holds the shared pool's only thread until released, so every file write waits: a slow disk.
class SlowDisk final {
public:
    SlowDisk();
    ~SlowDisk();
    void release();

private:
    std::shared_ptr<std::atomic_bool> m_released = std::make_shared<std::atomic_bool>(false);
    int m_threads;
};

// An opened preference store in a temporary folder and a container whose desktop ports are fakes.
class DesktopFixture : public StoreFixture {
protected:
    // A fresh container over the store; `storeFile` is what the store file holds before opening.
    ProviderContainer& open(const QByteArray& storeFile = {}, std::vector<Override> extra = {});
    // The messages logged by `logger`, as "<level letter> <message>".
    QStringList linesOf(const QString& logger) const;

    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    std::shared_ptr<FakeSystemTray> tray = std::make_shared<FakeSystemTray>();
    std::shared_ptr<FakeSystemAppearance> appearance = std::make_shared<FakeSystemAppearance>();
    std::shared_ptr<FakeAppExit> exit = std::make_shared<FakeAppExit>();
    std::shared_ptr<FakeAutoStart> autoStart = std::make_shared<FakeAutoStart>();
    std::shared_ptr<FakeUrlSchemeRegistrar> registrar = std::make_shared<FakeUrlSchemeRegistrar>();
};

} // namespace zelno::test
