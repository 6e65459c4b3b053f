#include "settings_test_support.h"

#include "core/localization/locale_preferences.h"
#include "core/notification/in_app_notification_controller.h"
#include "features/connection/data/connection_data_providers.h"
#include "features/profile/data/active_profile.h"
#include "features/settings/data/config_options.h"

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

ProviderContainer& SettingsFixture::open(const QByteArray& storeFile, std::vector<Override> extra) {
    std::vector<Override> overrides{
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
    openContainer(storeFile, secretStore, std::move(overrides), {&observer});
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

} // namespace zelno::test
