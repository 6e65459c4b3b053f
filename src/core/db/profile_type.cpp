/*
 * Maps profile kinds to names and back; these names are what rows store, so changing one makes
 * rows already written with it unreadable.
 */
#include "core/db/profile_type.h"

#include "core/utils/enum_by_name.h"

#include <array>

namespace zelno {

QString nameOf(ProfileType type) {
    switch (type) {
    case ProfileType::remote:
        return QStringLiteral("remote");
    case ProfileType::local:
        return QStringLiteral("local");
    }
    Q_UNREACHABLE();
}

std::optional<ProfileType> profileTypeByName(QStringView name) {
    return enumByName(std::array{ProfileType::remote, ProfileType::local}, name);
}

QString textOf(ProfileType type) {
    return QStringLiteral("ProfileType.") + nameOf(type);
}

} // namespace zelno
