#pragma once

#include <QString>

namespace zelno {

// What the manual update check did; this build never fetches, so a check only records that checking is disabled.
enum class AppUpdateState { initial, disabled };

// "AppUpdateState.initial()", "AppUpdateState.disabled()".
QString textOf(AppUpdateState state);

} // namespace zelno
