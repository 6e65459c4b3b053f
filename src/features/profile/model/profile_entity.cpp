#include "features/profile/model/profile_entity.h"

namespace zelno {

ProfileEntity ProfileEntity::fromEntry(const ProfileEntry& entry) {
    return ProfileEntity{entry.id, entry.type, entry.active, entry.name, entry.userOverride};
}

QString textOf(const ProfileEntity& profile) {
    return QStringLiteral("ProfileEntity(id: ") + profile.id + QStringLiteral(", type: ") + textOf(profile.type) +
           QStringLiteral(", active: ") + (profile.active ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(", name: ") + profile.name + u')';
}

} // namespace zelno
