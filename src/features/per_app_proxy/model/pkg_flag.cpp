/*
 * Sets, clears and reads the selection bits of one application's flags; the functions keep no
 * state and return new flags rather than changing their argument.
 */
#include "features/per_app_proxy/model/pkg_flag.h"

namespace zelno {

qint64 addFlag(PkgFlag flag, qint64 flags) {
    switch (flag) {
    case PkgFlag::userSelection:
        // From 6 (deselected and automatic) this gives (6 & ~2) | 1 = 5: the automatic bit stays.
        return (flags & ~bitOf(PkgFlag::forceDeselection)) | bitOf(PkgFlag::userSelection);
    case PkgFlag::forceDeselection:
        return (flags & ~bitOf(PkgFlag::userSelection)) | bitOf(PkgFlag::forceDeselection);
    case PkgFlag::autoSelection:
        return flags | bitOf(PkgFlag::autoSelection);
    }
    return flags;
}

qint64 removeFlag(PkgFlag flag, qint64 flags) {
    return flags & ~bitOf(flag);
}

// A forced deselection wins over the other bits, then the user's choice over the automatic one: 6
// gives false, 5 true, 4 and 0 none.
std::optional<bool> checkboxValue(qint64 flags) {
    if (flags & bitOf(PkgFlag::forceDeselection))
        return false;
    const bool user = flags & bitOf(PkgFlag::userSelection);
    if ((flags & bitOf(PkgFlag::autoSelection)) && !user)
        return std::nullopt;
    if (user)
        return true;
    return std::nullopt;
}

bool isForceDeselected(qint64 flags) {
    return flags & bitOf(PkgFlag::forceDeselection);
}

QString textOf(PkgFlag flag) {
    switch (flag) {
    case PkgFlag::userSelection:
        return QStringLiteral("PkgFlag.userSelection");
    case PkgFlag::forceDeselection:
        return QStringLiteral("PkgFlag.forceDeselection");
    case PkgFlag::autoSelection:
        return QStringLiteral("PkgFlag.autoSelection");
    }
    return {};
}

} // namespace zelno
