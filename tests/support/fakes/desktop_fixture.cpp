#include "fakes/desktop_fixture.h"

#include "core/app_info/environment.h"
#include "core/localization/locale_preferences.h"
#include "core/logger/log_root.h"
#include "platform/auto_start_port.h"
#include "platform/url_scheme_registrar.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QThreadPool>

namespace zelno::test {

SlowDisk::SlowDisk()
    : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->start([released = m_released] {
        while (!*released)
            QThread::msleep(5);
    });
}

SlowDisk::~SlowDisk() {
    release();
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
}

void SlowDisk::release() {
    *m_released = true;
}

void DesktopFixture::SetUp() {
    ASSERT_TRUE(directory.isValid());
    LogRoot::install(logs, LoggerLevel::All);
    time = std::make_unique<VirtualScheduler>();
}

void DesktopFixture::TearDown() {
    // Store writes still under way must not reach the next test.
    for (int round = 0; round < 3; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    container.reset();
    runOutTheClock(*time);
    time.reset();
}

ProviderContainer& DesktopFixture::open(const QByteArray& storeFile, std::vector<Override> extra) {
    container.reset();
    if (!storeFile.isEmpty()) {
        QFile file(storePath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(storeFile);
    }
    const auto preferences = runTask(SharedPreferences::open(storePath(), nullptr));
    std::vector<Override> overrides{
        sharedPreferencesProvider.overrideWithValue(preferences),
        environmentProvider.overrideWithValue(Environment::dev),
        windowPortProvider.overrideWithValue(window),
        systemTrayPortProvider.overrideWithValue(tray),
        systemAppearancePortProvider.overrideWithValue(appearance),
        appExitPortProvider.overrideWithValue(exit),
        autoStartPortProvider.overrideWithValue(autoStart),
        executablePathProvider.overrideWithValue(QStringLiteral("/opt/zelno/zelnovpn")),
        urlSchemeRegistrarProvider.overrideWithValue(registrar),
    };
    for (Override& override : extra)
        overrides.push_back(std::move(override));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    runTask(container->future(translationsProvider));
    return *container;
}

QByteArray DesktopFixture::storeFileBytes() const {
    QFile file(storePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList DesktopFixture::linesOf(const QString& logger) const {
    QStringList found;
    const QString marker = u' ' + logger + QStringLiteral(": ");
    for (const QString& line : logs->lines()) {
        const qsizetype at = line.indexOf(marker);
        if (at == 1)
            found << line.left(1) + u' ' + line.mid(at + marker.size());
    }
    return found;
}

} // namespace zelno::test
