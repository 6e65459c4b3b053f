#pragma once

// How an application got into a per-app list: the bits of `app_proxy_entries.flags`.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace zelno {

enum class PkgFlag : qint64 { userSelection = 1, forceDeselection = 2, autoSelection = 4 };

inline constexpr qint64 bitOf(PkgFlag flag) {
    return static_cast<qint64>(flag);
}

// The user's two bits exclude each other when set here: choosing clears a forced deselection and the reverse.
qint64 addFlag(PkgFlag flag, qint64 flags);
qint64 removeFlag(PkgFlag flag, qint64 flags);
// What a row's checkbox shows: true, false, or none (undecided, chosen by automatic selection only).
std::optional<bool> checkboxValue(qint64 flags);
// Whether the user took the application out of the list (the page marks it).
bool isForceDeselected(qint64 flags);

// "PkgFlag.userSelection"
QString textOf(PkgFlag flag);

} // namespace zelno
