#pragma once

#include "core/logger/logger.h"
#include "core/model/exception_handler.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profile_failure.h"
#include "state/providers.h"

#include <QString>
#include <vector>

namespace zelno {

// The stored profiles in the user's order (the active one first, usable ones before used-up or expired ones), again
// after every change; a list the store cannot read is the error value. Also the list's operations.
class ProfilesNotifier : public StreamNotifier<std::vector<ProfileEntity>> {
public:
    Stream<std::vector<ProfileEntity>> build(Ref& ref) override;

    // The connection follows the new active profile by itself.
    TaskEither<void, ProfileFailure> selectActiveProfile(QString id);
    // Disconnects first when the profile is the active one; chain settings that named it name the new active
    // profile afterwards.
    TaskEither<void, ProfileFailure> deleteProfile(ProfileEntity profile);
    // The profile's complete configuration on the clipboard.
    TaskEither<void, ProfileFailure> exportConfigToClipboard(ProfileEntity profile);

private:
    QCoro::Task<> repointChainProfiles(QString deletedId);

    const Logger m_logger = Logger::forType<ProfilesNotifier>();
};

inline const auto profilesNotifierProvider =
    StreamNotifierProvider<ProfilesNotifier>("profilesNotifierProvider").autoDispose();

} // namespace zelno
