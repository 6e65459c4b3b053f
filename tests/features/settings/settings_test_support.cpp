#include "settings_test_support.h"

#include "core/localization/locale_preferences.h"
#include "core/logger/log_root.h"
#include "core/notification/in_app_notification_controller.h"
#include "features/connection/data/connection_data_providers.h"
#include "features/profile/notifier/active_profile.h"
#include "features/settings/data/config_options.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

namespace zelno::test {

RecordedToasts::RecordedToasts() {
    m_subscription = layer->changes().listen([this](const std::vector<Toast>& toasts) {
        for (const Toast& toast : toasts) {
            if (toast.id <= m_lastId)
                continue;
            m_lastId = toast.id;
            switch (toast.type) {
            case NotificationType::success:
                shown << QStringLiteral("success: ") + toast.message;
                break;
            case NotificationType::error:
                shown << QStringLiteral("error: ") + toast.message;
                break;
            case NotificationType::info:
                shown << QStringLiteral("info ") + QString::number(toast.duration.count()) + QStringLiteral("ms: ") +
                             toast.message;
                break;
            }
        }
    });
}

void SettingsFixture::SetUp() {
    ASSERT_TRUE(directory.isValid());
    LogRoot::install(logs, LoggerLevel::All);
    time = std::make_unique<VirtualScheduler>();
}

void SettingsFixture::TearDown() {
    // Store writes still under way must not reach the next test.
    for (int round = 0; round < 3; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    container.reset();
    runOutTheClock(*time);
    time.reset();
}

ProviderContainer& SettingsFixture::open(const QByteArray& storeFile, std::vector<Override> extra) {
    container.reset();
    if (!storeFile.isEmpty()) {
        QFile file(storePath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(storeFile);
    }
    const auto preferences = runTask(SharedPreferences::open(storePath(), secretStore));
    std::vector<Override> overrides{
        sharedPreferencesProvider.overrideWithValue(preferences),
        serviceRunningProvider.overrideWith([](Ref& ref) { return ref.watch(runningFlagProvider); }),
        connectionRepositoryProvider.overrideWithValue(std::make_shared<FakeConnectionRepository>(connection)),
        connectionNotifierProvider.overrideWith(
            [calls = connection] { return std::make_unique<FakeConnectionNotifier>(calls); }),
        activeProfileProvider.overrideWith([] { return std::make_unique<NoActiveProfile>(); }),
        clipboardPortProvider.overrideWithValue(clipboard),
        fileDialogPortProvider.overrideWithValue(dialogs),
    };
    for (Override& override : extra)
        overrides.push_back(std::move(override));
    container = std::make_unique<ProviderContainer>(std::move(overrides), std::vector<ProviderObserver*>{&observer});
    runTask(container->future(sharedPreferencesProvider));
    container->read(translationsProvider);
    container->read(inAppNotificationControllerProvider)->attachLayer(toasts->layer);
    return *container;
}

void SettingsFixture::setRunning(bool running) {
    container->notifier(runningFlagProvider).set(running);
}

SingboxConfigOption SettingsFixture::record() {
    return container->read(ConfigOptions::singboxConfigOptions);
}

QByteArray SettingsFixture::storeFileBytes() const {
    QFile file(storePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace zelno::test
