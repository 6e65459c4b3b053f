#pragma once

#include "core/db/db.h"
#include "core/model/exception_handler.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profile_failure.h"
#include "state/providers.h"

#include <memory>
#include <optional>

namespace zelno {

// The stored profiles and their configuration files ("configs" in the working directory).
class ProfileRepository final {
public:
    ProfileRepository(std::shared_ptr<Db> db, QString workingDir);

    // "<workingDir>/configs"
    QString configsDir() const;

    // Makes sure the configuration directory exists, with its parents.
    TaskEither<void, ProfileFailure> init();
    // The profile with this identifier, or none when there is none.
    TaskEither<std::optional<ProfileEntity>, ProfileFailure> getById(QString id);

private:
    std::shared_ptr<Db> m_db;
    QString m_workingDir;
};

QString textOf(const std::shared_ptr<ProfileRepository>& repository);

// The repository once its set-up ran; a failed set-up fails the provider with its ProfileFailure.
QCoro::Task<std::shared_ptr<ProfileRepository>> buildProfileRepository(Ref& ref);

inline const auto profileRepositoryProvider =
    FutureProvider<std::shared_ptr<ProfileRepository>>("profileRepositoryProvider", buildProfileRepository);

} // namespace zelno
