#pragma once

#include "core/db/profile_entries_companion.h"
#include "core/db/profile_entry.h"
#include "features/profile/model/profile_entity.h"

namespace zelno {

// Rows of `profile_entries` to profiles and back; no database access.
class ProfileDataMapper final {
public:
    ProfileDataMapper() = delete;

    // Throws when populated_headers is no JSON object of header values, when user_override cannot be read, or when
    // a remote row has no link.
    static ProfileEntity toEntity(const ProfileEntry& entry);
    // Every column; a local profile leaves the link, the interval and the subscription columns empty.
    static ProfileEntriesCompanion toInsertEntry(const ProfileEntity& profile);
    // Name, last update, header values and override, and for a remote profile its interval and subscription
    // figures (empty where it has none). Never the id, type, active flag or link.
    static ProfileEntriesCompanion toUpdateEntry(const ProfileEntity& profile);
};

} // namespace zelno
