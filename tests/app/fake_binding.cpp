#include "fake_binding.h"

#include "fakes/fake_secret_store.h"
#include "fakes/fake_url_launcher.h"
#include "features/common/data/dialog_host.h"
#include "quorvelcore/quorvel_core_service.h"

#include <QTcpServer>

namespace zelno::test {

void FakeBinding::runApp(ProviderContainer& scope) {
    appScope = &scope;
    scope.read(rootNavKeyProvider)->attach(dialogHost);
}

QCoro::Task<> FakeBinding::refuseStart(StartRefusal shown) {
    refusal = std::move(shown);
    co_return;
}

std::vector<Override> FakeBinding::platformOverrides() {
    std::vector<Override> overrides{
        windowPortProvider.overrideWithValue(window),
        systemTrayPortProvider.overrideWithValue(tray),
        systemAppearancePortProvider.overrideWithValue(std::make_shared<FakeSystemAppearance>()),
        appExitPortProvider.overrideWithValue(exit),
        autoStartPortProvider.overrideWithValue(autoStart),
        executablePathProvider.overrideWithValue(QStringLiteral("/opt/zelno/zelnovpn")),
        urlSchemeRegistrarProvider.overrideWithValue(std::make_shared<FakeUrlSchemeRegistrar>()),
        secretStoreProvider.overrideWith(
            [](Ref&) -> std::shared_ptr<SecretStore> { return std::make_shared<FakeSecretStore>(); }),
        urlLauncherProvider.overrideWith(
            [](Ref&) -> std::shared_ptr<UrlLauncher> { return std::make_shared<FakeUrlLauncher>(); }),
    };
    overrides.push_back(core);
    overrides.insert(overrides.end(), extraOverrides.begin(), extraOverrides.end());
    return overrides;
}

Override FakeBinding::privateCore() {
    static const int port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return static_cast<int>(probe.serverPort());
    }();
    return quorvelCoreServiceProvider.overrideWith([](Ref& ref) {
        return std::make_shared<QuorvelCoreService>(ref, std::make_unique<CoreInterfaceDesktop>(port));
    });
}

} // namespace zelno::test
