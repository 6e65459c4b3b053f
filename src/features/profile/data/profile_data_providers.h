/*
 * Declares the providers through which the rest of the program reaches profile storage: data
 * source, path resolver, parser and repository. The first three give their value at once, while
 * the repository arrives through a future provider because its set-up is asynchronous. They are
 * kept alive, so the objects are not dropped when nobody is listening.
 */
#pragma once

#include "features/profile/data/profile_dao.h"
#include "features/profile/data/profile_parser.h"
#include "features/profile/data/profile_path_resolver.h"
#include "features/profile/data/profile_repository.h"
#include "state/providers.h"

#include <memory>

namespace zelno {

std::shared_ptr<ProfileDao> makeProfileDataSource(Ref& ref);
// Needs the directories record loaded.
ProfilePathResolver makeProfilePathResolver(Ref& ref);
std::shared_ptr<ProfileParser> makeProfileParser(Ref& ref);
// The repository once its set-up ran; a failed set-up fails the provider with its ProfileFailure.
QCoro::Task<std::shared_ptr<ProfileRepository>> buildProfileRepository(Ref& ref);

// An inline variable is one object for the whole program, so each source file that includes this
// header refers to the same provider.
inline const auto profileDataSourceProvider =
    Provider<std::shared_ptr<ProfileDataSource>>("profileDataSourceProvider", makeProfileDataSource).keepAlive();
// The extern declarations stand before the provider that uses these templates, so including files
// do not instantiate them again.
ZELNO_STATE_INSTANCES(extern, ProfilePathResolver)
ZELNO_PROVIDER_INSTANCES(extern, ProfilePathResolver)
inline const auto profilePathResolverProvider =
    Provider<ProfilePathResolver>("profilePathResolverProvider", makeProfilePathResolver).keepAlive();
ZELNO_STATE_INSTANCES(extern, std::shared_ptr<ProfileParser>)
ZELNO_PROVIDER_INSTANCES(extern, std::shared_ptr<ProfileParser>)
inline const auto profileParserProvider =
    Provider<std::shared_ptr<ProfileParser>>("profileParserProvider", makeProfileParser).keepAlive();
ZELNO_ASYNC_STATE_INSTANCES(extern, std::shared_ptr<ProfileRepository>)
ZELNO_FUTURE_PROVIDER_INSTANCES(extern, std::shared_ptr<ProfileRepository>)
inline const auto profileRepositoryProvider =
    FutureProvider<std::shared_ptr<ProfileRepository>>("profileRepositoryProvider", buildProfileRepository).keepAlive();

QString textOf(const ProfilePathResolver& resolver);
QString textOf(const std::shared_ptr<ProfileRepository>& repository);

} // namespace zelno
