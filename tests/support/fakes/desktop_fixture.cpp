/*
 * Opens a container with fake desktop ports for tests, and can block the global thread pool to
 * hold back background work. SlowDisk takes over the pool from construction to destruction and
 * then restores its thread limit.
 */
#include "fakes/desktop_fixture.h"

#include "core/app_info/environment.h"
#include "core/localization/locale_preferences.h"
#include "platform/auto_start_port.h"
#include "platform/url_scheme_registrar.h"

#include <QThread>
#include <QThreadPool>

namespace zelno::test {

SlowDisk::SlowDisk()
    : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {
    // Earlier work must finish first, so that the blocking task gets the one thread that is left.
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->start([released = m_released] {
        while (!*released)
            QThread::msleep(5);
    });
}

SlowDisk::~SlowDisk() {
    // Must come before waitForDone, which would otherwise wait forever for the blocking task.
    release();
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
}

void SlowDisk::release() {
    *m_released = true;
}

ProviderContainer& DesktopFixture::open(const QByteArray& storeFile, std::vector<Override> extra) {
    std::vector<Override> overrides{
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
    openContainer(storeFile, nullptr, std::move(overrides));
    // Waits for the translations to load, so a test can use the container at once.
    runTask(container->future(translationsProvider));
    return *container;
}

QStringList DesktopFixture::linesOf(const QString& logger) const {
    QStringList found;
    const QString marker = u' ' + logger + QStringLiteral(": ");
    for (const QString& line : logs->lines()) {
        // For logger "tray", the line "W tray: gone" has its marker at index 1, just after the
        // level letter, and gives "W gone".
        const qsizetype at = line.indexOf(marker);
        if (at == 1)
            found << line.left(1) + u' ' + line.mid(at + marker.size());
    }
    return found;
}

} // namespace zelno::test
