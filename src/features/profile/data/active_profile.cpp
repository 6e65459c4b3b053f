/*
 * Publishes two of the profile repository's watched queries as kept-alive providers: the active
 * profile, and whether a profile is stored at all. Both call requireValue on the repository
 * provider, so the repository must have finished its set-up before either is first read.
 */
#include "features/profile/data/active_profile.h"

#include "features/profile/data/profile_data_providers.h"

namespace zelno {

const StreamNotifierProvider<ActiveProfile> activeProfileProvider =
    StreamNotifierProvider<ActiveProfile>("activeProfileProvider").keepAlive();
const StreamProvider<bool> hasAnyProfileProvider =
    StreamProvider<bool>("hasAnyProfileProvider", watchHasAnyProfile).keepAlive();

Stream<std::optional<ProfileEntity>> ActiveProfile::build(Ref& ref) {
    m_logger.debug(QStringLiteral("watching active profile"));
    return ref.watch(profileRepositoryProvider).requireValue()->watchActive();
}

Stream<bool> watchHasAnyProfile(Ref& ref) {
    return ref.watch(profileRepositoryProvider).requireValue()->watchHasAny();
}

} // namespace zelno

ZELNO_ASYNC_STATE_INSTANCES(, std::optional<zelno::ProfileEntity>)
ZELNO_STREAM_NOTIFIER_PROVIDER_INSTANCES(, zelno::ActiveProfile)
