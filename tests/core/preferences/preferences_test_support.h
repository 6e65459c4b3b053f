#pragma once

#include "core/app_info/environment.h"
#include "core/directories/app_directories.h"
#include "core/preferences/shared_preferences.h"
#include "fakes/fake_secret_store.h"
#include "log_capture.h"
#include "recording_observer.h"
#include "state/providers.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace zelno::test {

// The app's preference store in a temporary application-support directory (XDG_DATA_HOME), opened through the
// providers as the start-up does, with a fake secret storage.
class PreferencesFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh container (as at a new start) that has loaded the store.
    ProviderContainer& open(Environment environment = Environment::dev);
    std::shared_ptr<SharedPreferences> preferences();

    QString supportDir() const;
    QString storePath() const;
    void writeStoreFile(const QByteArray& bytes) const;
    QByteArray storeFileBytes() const;
    nlohmann::json storeFile() const;
    // Puts a directory where the store file goes, so every later write fails.
    void blockStoreFile() const;

    QTemporaryDir home;
    std::shared_ptr<FakeSecretStore> secretStore = std::make_shared<FakeSecretStore>();
    std::shared_ptr<SecretStore> secretStoreInUse = secretStore;
    std::shared_ptr<LogCapture> logs = std::make_shared<LogCapture>();
    RecordingObserver observer;
    std::unique_ptr<ProviderContainer> container;
};

} // namespace zelno::test
