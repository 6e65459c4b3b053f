/*
 * Gives each test a preference store below its own temporary directory, with the log captured.
 * `open()` builds the container and waits for the store, while the file helpers go straight to the
 * disk, so tests see what was really saved.
 */
#include "preferences_test_support.h"

#include "core/logger/log_root.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThreadPool>

namespace zelno::test {

void PreferencesFixture::SetUp() {
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    LogRoot::install(logs, LoggerLevel::All);
}

void PreferencesFixture::TearDown() {
    // Work still under way (a secret being moved) must not reach the next test.
    for (int round = 0; round < 3; ++round) {
        // Finished pool work may post events whose handlers start more pool work, hence the
        // alternation and the repeated rounds. The container is released only afterwards, while
        // nothing waited for here still needs it.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    container.reset();
}

ProviderContainer& PreferencesFixture::open(Environment environment) {
    // The previous container goes first, so references obtained from it end here.
    // `secretStoreInUse` is read below, so a test must change it before calling this.
    container.reset();
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{environmentProvider.overrideWithValue(environment),
                              secretStoreProvider.overrideWithValue(secretStoreInUse)},
        std::vector<ProviderObserver*>{&observer});
    runTask(container->future(sharedPreferencesProvider));
    return *container;
}

std::shared_ptr<SharedPreferences> PreferencesFixture::preferences() {
    return container->read(sharedPreferencesProvider).requireValue();
}

QString PreferencesFixture::supportDir() const {
    return AppDirectories::applicationSupportDirectory();
}

QString PreferencesFixture::storePath() const {
    return SharedPreferences::filePathIn(supportDir());
}

void PreferencesFixture::writeStoreFile(const QByteArray& bytes) const {
    ASSERT_TRUE(QDir().mkpath(supportDir()));
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray PreferencesFixture::storeFileBytes() const {
    QFile file(storePath());
    // A file that is missing or can't be opened reads as empty, which `storeFile()` turns into
    // `{}`.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

nlohmann::json PreferencesFixture::storeFile() const {
    const QByteArray bytes = storeFileBytes();
    return bytes.isEmpty() ? nlohmann::json::object() : nlohmann::json::parse(bytes.toStdString());
}

void PreferencesFixture::blockStoreFile() const {
    // A directory can't be created while a file holds the name.
    QFile::remove(storePath());
    ASSERT_TRUE(QDir().mkpath(storePath()));
}

} // namespace zelno::test
