/*
 * Gives each update-check state its fixed text; a value outside the enum falls through to a null
 * string.
 */
#include "features/updater/model/app_update_state.h"

namespace zelno {

QString textOf(AppUpdateState state) {
    switch (state) {
    case AppUpdateState::initial:
        return QStringLiteral("AppUpdateState.initial()");
    case AppUpdateState::disabled:
        return QStringLiteral("AppUpdateState.disabled()");
    }
    return {};
}

} // namespace zelno
