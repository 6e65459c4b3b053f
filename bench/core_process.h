#pragma once

// A core server in a process of its own and the app's providers connected to it, for benchmarks of whole pages.

#include "bench_support.h"
#include "core/app_info/app_info.h"
#include "core/app_info/environment.h"
#include "core/directories/app_directories.h"
#include "core/localization/locale_preferences.h"
#include "core/logger/log_root.h"
#include "core/preferences/shared_preferences.h"
#include "core_server.h"
#include "fakes/fake_secret_store.h"
#include "quorvelcore/core_interface_desktop.h"
#include "quorvelcore/quorvel_core_service.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace zelno::bench {

// Runs the event loop, sleeping while it has nothing to do, until `done` holds (checked every 10 ms); false after
// `limit`.
inline bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.start(10);
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for `duration`.
inline void spinFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// The core server as a process of its own, so its memory and threads are not this process's.
class CoreProcess final {
public:
    CoreProcess() {
        m_address = "127.0.0.1:" + std::to_string(corelib::CoreServer::freeLoopbackPort());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVEL_CORE_ENGINE"), QStringLiteral("simulated"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-core-standalone"),
                        {QString::fromStdString(m_address)});
        m_process.waitForReadyRead(20000);
    }
    ~CoreProcess() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    int port() const { return QString::fromStdString(m_address).section(u':', -1).toInt(); }
    std::unique_ptr<qstandin::Control::Stub> control() const { return corelib::CoreServer::controlAt(m_address); }

private:
    std::string m_address;
    QProcess m_process;
};

// The app's providers over a fresh data folder and the core at `port`, with `overrides` of the benchmark's own.
class Client final {
public:
    Client(int port, const QString& home, std::vector<Override> overrides) {
        qputenv("XDG_DATA_HOME", home.toUtf8());
        std::vector<Override> all{
            environmentProvider.overrideWithValue(Environment::dev),
            secretStoreProvider.overrideWith(
                [](Ref&) -> std::shared_ptr<SecretStore> { return std::make_shared<test::FakeSecretStore>(); }),
            quorvelCoreServiceProvider.overrideWith([port](Ref& ref) {
                return std::make_shared<QuorvelCoreService>(ref, std::make_unique<CoreInterfaceDesktop>(port));
            }),
        };
        all.insert(all.end(), overrides.begin(), overrides.end());
        container = std::make_unique<ProviderContainer>(std::move(all));
        await(container->future(appDirectoriesProvider));
        await(container->future(sharedPreferencesProvider));
        await(container->future(appInfoProvider));
        await(container->future(translationsProvider));
        await(container->read(quorvelCoreServiceProvider)->init());
    }
    std::unique_ptr<ProviderContainer> container;
};

// Before the application exists: without a display named, pages paint off screen.
inline void defaultToOffscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The app's fonts and dark theme, and no log output, for a page benchmark.
inline void preparePages(QApplication& app) {
    LogRoot::install(nullptr, LoggerLevel::Off);
    AppTheme::registerFontFamilies();
    AppTheme::apply(app, AppTheme(AppThemeMode::dark, QStringLiteral("Emoji")).active(false));
}

} // namespace zelno::bench
