#pragma once

#include "core/http_client/cancel_token.h"
#include "core/model/exception_handler.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profile_failure.h"
#include "features/profile/model/profiles_sort.h"
#include "features/profile/model/sort_mode.h"
#include "features/profile/model/unusable_servers.h"
#include "state/stream.h"

#include <QString>
#include <expected>
#include <optional>
#include <vector>

namespace zelno {

// The one way the rest of the app reads and changes profiles. Every stored profile has passed the core's own
// configuration check, and "<workingDir>/configs/<id>.json" is the configuration the core wrote during that check.
// Each operation is an either-task that never throws.
class ProfileRepository {
public:
    virtual ~ProfileRepository() = default;

    // Creates the configuration folder.
    virtual TaskEither<void, ProfileFailure> init() = 0;
    // None when no profile has that identifier.
    virtual TaskEither<std::optional<ProfileEntity>, ProfileFailure> getById(QString id) = 0;
    // The list in the store's order, again after every change; an unreadable row gives a failure and the stream
    // goes on.
    virtual Stream<std::expected<std::vector<ProfileEntity>, ProfileFailure>>
    watchAll(ProfilesSort sort = ProfilesSort::lastUpdate, SortMode sortMode = SortMode::ascending) = 0;
    // The active profile or none, without repeats; an unreadable row is a stream error.
    virtual Stream<std::optional<ProfileEntity>> watchActive() = 0;
    // Whether any profile is stored, without repeats.
    virtual Stream<bool> watchHasAny() = 0;

    // Stores `content` as a new local profile, which becomes the active one. A cancelled token stops the core's
    // parse, and nothing is stored. A profile stored although the engine can serve none of its servers says so.
    virtual TaskEither<std::optional<UnusableServers>, ProfileFailure>
    addLocal(QString content, std::optional<CancelToken> cancelToken = std::nullopt) = 0;
    // Updates the stored remote profile whose link contains `link` (from its own stored link; a given override
    // replaces the stored one), or else adds `link` as a new remote profile, which becomes the active one; says so as
    // addLocal does when the engine can serve none of its servers.
    virtual TaskEither<std::optional<UnusableServers>, ProfileFailure>
    upsertRemote(QString link, std::optional<UserOverride> userOverride = std::nullopt,
                 std::optional<CancelToken> cancelToken = std::nullopt) = 0;
    // Updates the stored remote profile `id` from its stored link; not found when it is no longer stored, also when
    // it is deleted while the update runs.
    virtual TaskEither<void, ProfileFailure> update(QString id,
                                                    std::optional<CancelToken> cancelToken = std::nullopt) = 0;
    // Replaces the stored profile's content by `content`, with `profile`'s user override.
    virtual TaskEither<void, ProfileFailure> offlineUpdate(ProfileEntity profile, QString content) = 0;
    // Marks the profile active and every other one inactive; an unknown id changes nothing.
    virtual TaskEither<void, ProfileFailure> setAsActive(QString id) = 0;
    // Removes the row and its configuration; with `wasActive` the first remaining profile becomes active.
    virtual TaskEither<void, ProfileFailure> deleteById(QString id, bool wasActive) = 0;
    // The complete configuration the core builds from the profile's file.
    virtual TaskEither<QString, ProfileFailure> generateConfig(QString id) = 0;
    // The text of the profile's file.
    virtual TaskEither<QString, ProfileFailure> getRawConfig(QString id) = 0;
};

} // namespace zelno
