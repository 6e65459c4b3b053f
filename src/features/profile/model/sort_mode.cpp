/*
 * Names the sort directions; textOf puts the type's name before the result of nameOf.
 */
#include "features/profile/model/sort_mode.h"

namespace zelno {

QString nameOf(SortMode mode) {
    switch (mode) {
    case SortMode::ascending:
        return QStringLiteral("ascending");
    case SortMode::descending:
        return QStringLiteral("descending");
    }
    // Each enumerator returns above; any other value is undefined behaviour.
    Q_UNREACHABLE();
}

QString textOf(SortMode mode) {
    return QStringLiteral("SortMode.") + nameOf(mode);
}

} // namespace zelno
