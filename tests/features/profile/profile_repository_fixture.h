#pragma once

#include "core/app_info/app_info.h"
#include "core/app_info/environment.h"
#include "core/directories/app_directories.h"
#include "core/logger/log_root.h"
#include "core/preferences/shared_preferences.h"
#include "core_server.h"
#include "fakes/fake_secret_store.h"
#include "features/profile/data/profile_data_providers.h"
#include "log_capture.h"
#include "platform/secret_store.h"
#include "quorvelcore/core_interface_desktop.h"
#include "quorvelcore/quorvel_core_service.h"
#include "test_http_server.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace zelno::test {

// The profile providers in their own container, over a real database file, a real HTTP client and a core server
// reached over gRPC on a loopback port; subscriptions come from an HTTP server on 127.0.0.1.
class ProfileRepositoryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        LogRoot::install(logs, LoggerLevel::All);
        auto started = corelib::CoreServer::start("127.0.0.1:0", corelib::EngineKind::Simulated);
        ASSERT_TRUE(started) << started.error();
        core = std::move(*started);
        const int port = corePort.value_or(QString::fromStdString(core->address()).section(u':', -1).toInt());
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            environmentProvider.overrideWithValue(Environment::dev),
            secretStoreProvider.overrideWith(
                [](Ref&) -> std::shared_ptr<SecretStore> { return std::make_shared<FakeSecretStore>(); }),
            quorvelCoreServiceProvider.overrideWith([port](Ref& ref) {
                return std::make_shared<QuorvelCoreService>(ref, std::make_unique<CoreInterfaceDesktop>(port));
            }),
        });
        runTask(container->future(appDirectoriesProvider));
        runTask(container->future(sharedPreferencesProvider));
        runTask(container->future(appInfoProvider));
        runTask(container->read(quorvelCoreServiceProvider)->init());
        repository = runTask(container->future(profileRepositoryProvider));
    }

    void TearDown() override {
        repository.reset();
        container.reset();
    }

    QString configsDir() const {
        return QDir(AppDirectories::applicationSupportDirectory()).filePath(QStringLiteral("configs"));
    }
    QStringList configFiles() const { return QDir(configsDir()).entryList(QDir::Files, QDir::Name); }

    std::vector<ProfileEntity> profiles() {
        auto all = runTask(firstOf(repository->watchAll()));
        EXPECT_TRUE(all.has_value());
        return all ? *all : std::vector<ProfileEntity>{};
    }

    // Runs an operation and fails the test when it fails.
    template <typename T> void succeed(TaskEither<T, ProfileFailure> operation) {
        const auto result = runTask(std::move(operation), Millis(30000));
        ASSERT_TRUE(result.has_value()) << textOf(result.error()).toStdString();
    }

    // The port the app's core link goes to, when not the fixture's own core's; set before SetUp.
    std::optional<int> corePort;
    QTemporaryDir home;
    std::shared_ptr<LogCapture> logs = std::make_shared<LogCapture>();
    std::unique_ptr<corelib::CoreServer> core;
    TestHttpServer server;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<ProfileRepository> repository;
};

} // namespace zelno::test
