/*
 * Gives each test its own log capture, virtual clock and preference store, and takes the container
 * down before the clock. Calling openContainer again within a test acts as a restart over the same
 * folder.
 */
#include "store_fixture.h"

#include "core/logger/log_root.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

namespace zelno::test {

void StoreFixture::SetUp() {
    ASSERT_TRUE(directory.isValid());
    LogRoot::install(logs, LoggerLevel::All);
    time = std::make_unique<VirtualScheduler>();
}

void StoreFixture::TearDown() {
    // Store writes still under way must not reach the next test.
    for (int round = 0; round < 3; ++round) {
        // Finished pool work may post results to the event loop, and handling those may start more
        // pool work, so the two are drained in turn.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    container.reset();
    // The scheduler must still exist while its sleepers are run out, so it is reset last.
    runOutTheClock(*time);
    time.reset();
}

ProviderContainer& StoreFixture::openContainer(const QByteArray& storeFile, std::shared_ptr<SecretStore> secretStore,
                                               std::vector<Override> overrides,
                                               std::vector<ProviderObserver*> observers) {
    container.reset();
    // With an empty storeFile, whatever an earlier call left on disk is opened again.
    if (!storeFile.isEmpty()) {
        QFile file(storePath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(storeFile);
    }
    const auto preferences = runTask(SharedPreferences::open(storePath(), std::move(secretStore)));
    overrides.insert(overrides.begin(), sharedPreferencesProvider.overrideWithValue(preferences));
    container = std::make_unique<ProviderContainer>(std::move(overrides), std::move(observers));
    return *container;
}

QByteArray StoreFixture::storeFileBytes() const {
    QFile file(storePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace zelno::test
