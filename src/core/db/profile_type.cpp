#include "core/db/profile_type.h"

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
    for (auto type : {ProfileType::remote, ProfileType::local}) {
        if (nameOf(type) == name)
            return type;
    }
    return std::nullopt;
}

QString textOf(ProfileType type) {
    return QStringLiteral("ProfileType.") + nameOf(type);
}

} // namespace zelno
