/*
 * Gives each order key a fixed name, on which its debug text and its catalogue key are built.
 */
#include "features/profile/model/profiles_sort.h"

namespace zelno {

QString nameOf(ProfilesSort sort) {
    switch (sort) {
    case ProfilesSort::lastUpdate:
        return QStringLiteral("lastUpdate");
    case ProfilesSort::name:
        return QStringLiteral("name");
    }
    Q_UNREACHABLE();
}

QString textOf(ProfilesSort sort) {
    return QStringLiteral("ProfilesSort.") + nameOf(sort);
}

QString present(ProfilesSort sort, const TextLookup& t) {
    // Renaming a key in nameOf changes this lookup too: "name" reads
    // "dialogs.sortProfiles.sort.name".
    return t.text(QStringLiteral("dialogs.sortProfiles.sort.") + nameOf(sort));
}

} // namespace zelno
