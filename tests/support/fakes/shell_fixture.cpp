#include "fakes/shell_fixture.h"

#include "core/app_info/environment.h"
#include "core/db/db_provider.h"
#include "core/logger/log_root.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/preferences/shared_preferences.h"
#include "fakes/fake_url_scheme_registrar.h"
#include "platform/url_scheme_registrar.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace zelno::test {

void ShellFixture::SetUp() {
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    LogRoot::install(logs, LoggerLevel::All);
}

void ShellFixture::TearDown() {
    // A statement still on the database's thread hands its result back through the event loop: delivered here, the
    // task waiting for it (a profile update pass started just before the end) ends, instead of staying suspended.
    for (int round = 0; round < 3; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        if (container && container->exists(dbProvider))
            runTask(container->read(dbProvider)->run([](DbSession&) {}));
        QCoreApplication::processEvents();
    }
    toastSubscription.cancel();
    container.reset();
}

ProviderContainer& ShellFixture::open(std::vector<Override> overrides) {
    container.reset();
    overrides.push_back(environmentProvider.overrideWithValue(Environment::dev));
    overrides.push_back(secretStoreProvider.overrideWithValue(std::shared_ptr<SecretStore>(secretStore)));
    // The router listens to the app's links from its start, which registers the URL schemes.
    overrides.push_back(urlSchemeRegistrarProvider.overrideWithValue(
        std::shared_ptr<UrlSchemeRegistrar>(std::make_shared<FakeUrlSchemeRegistrar>())));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    runTask(container->future(sharedPreferencesProvider));
    container->read(rootNavKeyProvider)->attach(dialogHost);
    container->read(inAppNotificationControllerProvider)->attachLayer(toastLayer);
    toastSubscription = toastLayer->changes().listen([this](const std::vector<Toast>& toasts) {
        for (const Toast& toast : toasts) {
            const QString& line = toast.message;
            if (!shownToasts.contains(line))
                shownToasts << line;
        }
    });
    return *container;
}

QStringList ShellFixture::toastTexts() const {
    return shownToasts;
}

} // namespace zelno::test
