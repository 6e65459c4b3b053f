/*
 * Gives an appearance port pointer a fixed text that tells set from null.
 */
#include "features/system_tray/data/system_appearance_port.h"

namespace zelno {

QString textOf(const std::shared_ptr<SystemAppearancePort>& appearance) {
    return appearance ? QStringLiteral("Instance of 'SystemAppearancePort'") : QStringLiteral("null");
}

} // namespace zelno
