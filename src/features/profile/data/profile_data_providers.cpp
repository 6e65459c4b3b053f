/*
 * Builds the objects behind the profile providers. The data source, path resolver and parser are
 * made from the database, directories and HTTP client, and the repository is assembled from them
 * together with the core service and the settings. Each factory watches what it depends on, and
 * the repository is handed out only after its asynchronous set-up succeeded.
 */
#include "features/profile/data/profile_data_providers.h"

#include "core/db/db_provider.h"
#include "core/directories/app_directories.h"
#include "core/http_client/http_client_provider.h"
#include "core/model/failure_error.h"
#include "features/profile/data/profile_repository_impl.h"
#include "features/settings/data/config_options.h"
#include "quorvelcore/quorvel_core_service.h"

namespace zelno {

std::shared_ptr<ProfileDao> makeProfileDataSource(Ref& ref) {
    return std::make_shared<ProfileDao>(ref.watch(dbProvider));
}

ProfilePathResolver makeProfilePathResolver(Ref& ref) {
    return ProfilePathResolver(ref.watch(appDirectoriesProvider).requireValue().workingDir);
}

std::shared_ptr<ProfileParser> makeProfileParser(Ref& ref) {
    // A pass under way keeps the parser past the container's end; its downloads then go out with the usual agent.
    ProviderContainer* container = &ref.container();
    // The order of the test matters: container is a plain pointer, so alive() has to be asked
    // before it is read.
    return std::make_shared<ProfileParser>(ref.watch(httpClientProvider), [container, owner = ref.lifetime()] {
        return owner.alive() && container->read(ConfigOptions::useXrayCoreWhenPossible);
    });
}

QCoro::Task<std::shared_ptr<ProfileRepository>> buildProfileRepository(Ref& ref) {
    auto repository = std::make_shared<ProfileRepositoryImpl>(
        ref.watch(profileDataSourceProvider), ref.watch(profilePathResolverProvider),
        ref.watch(quorvelCoreServiceProvider), ref.watch(configOptionRepositoryProvider),
        ref.watch(profileParserProvider));
    const auto ready = co_await repository->init();
    // Throwing is what puts the future provider into its failed state; returning the repository
    // here would publish one that is not set up.
    if (!ready)
        throwFailure(ready.error());
    std::shared_ptr<ProfileRepository> result = repository;
    co_return result;
}

QString textOf(const ProfilePathResolver& resolver) {
    return QStringLiteral("ProfilePathResolver(") + resolver.directory() + u')';
}

QString textOf(const std::shared_ptr<ProfileRepository>& repository) {
    return repository ? QStringLiteral("Instance of 'ProfileRepositoryImpl'") : QStringLiteral("null");
}

} // namespace zelno

// The empty first argument makes these the definitions of the instances that the header declares
// extern, so the two lists must match.
ZELNO_STATE_INSTANCES(, zelno::ProfilePathResolver)
ZELNO_PROVIDER_INSTANCES(, zelno::ProfilePathResolver)
ZELNO_STATE_INSTANCES(, std::shared_ptr<zelno::ProfileParser>)
ZELNO_PROVIDER_INSTANCES(, std::shared_ptr<zelno::ProfileParser>)
ZELNO_ASYNC_STATE_INSTANCES(, std::shared_ptr<zelno::ProfileRepository>)
ZELNO_FUTURE_PROVIDER_INSTANCES(, std::shared_ptr<zelno::ProfileRepository>)
