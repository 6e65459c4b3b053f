#pragma once

#include "core/preferences/shared_preferences.h"
#include "log_capture.h"
#include "state/providers.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zelno::test {

// A preference store in a temporary folder and a container over it, with every log line captured. Virtual time runs
// while the fixture lives; a test ends with what still sleeps on it run out, as real time would.
class StoreFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Drops the container, writes `storeFile` as the store file unless it is empty, opens the store and makes a new
    // container over it with `overrides` besides the store's own.
    ProviderContainer& openContainer(const QByteArray& storeFile, std::shared_ptr<SecretStore> secretStore,
                                     std::vector<Override> overrides, std::vector<ProviderObserver*> observers = {});
    QByteArray storeFileBytes() const;
    QString storePath() const { return SharedPreferences::filePathIn(directory.path()); }

    QTemporaryDir directory;
    std::unique_ptr<VirtualScheduler> time;
    std::shared_ptr<LogCapture> logs = std::make_shared<LogCapture>();
    std::unique_ptr<ProviderContainer> container;
};

} // namespace zelno::test
