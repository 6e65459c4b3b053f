/*
 * Follows the database row whose `active` column is true and hands it on as an entity, or none
 * when no row matches.
 */
#include "features/profile/notifier/active_profile.h"

#include "core/db/db_provider.h"
#include "core/db/profile_entries_table.h"

namespace zelno {

Stream<std::optional<ProfileEntity>> ActiveProfile::build(Ref& ref) {
    m_logger.debug(QStringLiteral("watching active profile"));
    const ProfileEntriesTable profiles;
    // `distinct` comes after the mapping, so it compares entities: a table change that leaves the
    // active profile equal is not passed on.
    return ref.watch(dbProvider)
        ->watchSingle(profiles, {.where = profiles.column(u"active").equals(true), .limit = 1})
        .map([](const std::optional<ProfileEntry>& entry) -> std::optional<ProfileEntity> {
            if (!entry)
                return std::nullopt;
            return ProfileEntity::fromEntry(*entry);
        })
        .distinct();
}

} // namespace zelno
