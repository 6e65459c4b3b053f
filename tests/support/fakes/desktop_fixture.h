#pragma once

#include "core/preferences/shared_preferences.h"
#include "fakes/fake_app_exit.h"
#include "fakes/fake_auto_start.h"
#include "fakes/fake_system_tray.h"
#include "fakes/fake_url_scheme_registrar.h"
#include "fakes/fake_window.h"
#include "log_capture.h"
#include "state/providers.h"
#include "test_support.h"

#include <QTemporaryDir>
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

// An opened preference store in a temporary folder and a container whose desktop ports are fakes. Virtual time runs
// while the fixture lives.
class DesktopFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh container over the store; `storeFile` is what the store file holds before opening.
    ProviderContainer& open(const QByteArray& storeFile = {}, std::vector<Override> extra = {});
    QByteArray storeFileBytes() const;
    QString storePath() const { return directory.filePath(QStringLiteral("shared_preferences.json")); }
    // The messages logged by `logger`, as "<level letter> <message>".
    QStringList linesOf(const QString& logger) const;

    QTemporaryDir directory;
    std::unique_ptr<VirtualScheduler> time;
    std::shared_ptr<LogCapture> logs = std::make_shared<LogCapture>();
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    std::shared_ptr<FakeSystemTray> tray = std::make_shared<FakeSystemTray>();
    std::shared_ptr<FakeSystemAppearance> appearance = std::make_shared<FakeSystemAppearance>();
    std::shared_ptr<FakeAppExit> exit = std::make_shared<FakeAppExit>();
    std::shared_ptr<FakeAutoStart> autoStart = std::make_shared<FakeAutoStart>();
    std::shared_ptr<FakeUrlSchemeRegistrar> registrar = std::make_shared<FakeUrlSchemeRegistrar>();
    std::unique_ptr<ProviderContainer> container;
};

} // namespace zelno::test
