/*
 * Assembles the connection repository from collaborators watched through the Ref, and passes the
 * container along for what the repository reads later, while connecting.
 */
#include "features/connection/data/connection_data_providers.h"

#include "core/directories/app_directories.h"
#include "features/connection/data/connection_repository_impl.h"
#include "features/connection/data/system_proxy_service.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/settings/data/config_option_repository.h"
#include "quorvelcore/quorvel_core_service.h"

namespace zelno {

std::shared_ptr<ConnectionRepository> makeConnectionRepository(Ref& ref) {
    // The value itself is not used; the call makes loaded directories a precondition for building
    // the repository.
    ref.watch(appDirectoriesProvider).requireValue();
    return std::make_shared<ConnectionRepositoryImpl>(
        ref.container(), ref.watch(quorvelCoreServiceProvider), ref.watch(configOptionRepositoryProvider),
        ref.watch(profilePathResolverProvider), ref.watch(systemProxyServiceProvider));
}

// Depends only on whether the pointer is null, so two different repositories give the same text.
QString textOf(const std::shared_ptr<ConnectionRepository>& repository) {
    return repository ? QStringLiteral("Instance of 'ConnectionRepositoryImpl'") : QStringLiteral("null");
}

} // namespace zelno
