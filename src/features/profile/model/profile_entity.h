#pragma once

#include "core/db/profile_entry.h"

#include <QString>
#include <optional>

namespace zelno {

// A stored profile, as the start-up, the chain settings and the connection see it: its identity, its name and the
// user's override text.
struct ProfileEntity {
    QString id;
    ProfileType type = ProfileType::remote;
    bool active = false;
    QString name;
    std::optional<QString> userOverride;

    bool operator==(const ProfileEntity&) const = default;

    static ProfileEntity fromEntry(const ProfileEntry& entry);
};

// "ProfileEntity(id: ..., type: ProfileType.remote, active: true, name: ...)"; the override is left out.
QString textOf(const ProfileEntity& profile);

} // namespace zelno
