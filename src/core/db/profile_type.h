#pragma once

// The kind of a profile, stored in `profile_entries.type` by name.

#include <QString>
#include <optional>

namespace zelno {

enum class ProfileType { remote, local };

QString nameOf(ProfileType type);
std::optional<ProfileType> profileTypeByName(QStringView name);
QString textOf(ProfileType type);

} // namespace zelno
