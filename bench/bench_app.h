/*
 * Builds a provider container with the environment, secret store and core service replaced, then
 * waits on this thread until directories, preferences, app information and the core service are
 * ready. A QCoreApplication has to exist first, since each wait pumps its event loop.
 */
#pragma once

#include "bench_support.h"
#include "core/app_info/app_info.h"
#include "core/app_info/environment.h"
#include "core/directories/app_directories.h"
#include "core/preferences/shared_preferences.h"
#include "fakes/fake_secret_store.h"
#include "platform/secret_store.h"
#include "quorvelcore/core_interface_desktop.h"
#include "quorvelcore/quorvel_core_service.h"

#include <memory>
#include <vector>

namespace zelno::bench {

// The app's providers over our core at `port`, with the set-up a start does before it reads profiles.
inline std::unique_ptr<ProviderContainer> startedAppContainer(int port) {
    auto container = std::make_unique<ProviderContainer>(std::vector<Override>{
        environmentProvider.overrideWithValue(Environment::dev),
        secretStoreProvider.overrideWith(
            [](Ref&) -> std::shared_ptr<SecretStore> { return std::make_shared<test::FakeSecretStore>(); }),
        quorvelCoreServiceProvider.overrideWith([port](Ref& ref) {
            return std::make_shared<QuorvelCoreService>(ref, std::make_unique<CoreInterfaceDesktop>(port));
        }),
    });
    // These waits have no time limit: a future that never completes keeps the loop running.
    await(container->future(appDirectoriesProvider));
    await(container->future(sharedPreferencesProvider));
    await(container->future(appInfoProvider));
    // Comes last, so the three values above are resolved before the core service initialises.
    await(container->read(quorvelCoreServiceProvider)->init());
    return container;
}

} // namespace zelno::bench
