/*
 * Converts the closing actions to their stored names and back, to translated labels and to a
 * qualified text form.
 */
#include "core/preferences/actions_at_closing.h"

#include "core/utils/enum_by_name.h"

#include <array>

namespace zelno {

// These names end up in the stored preferences, so changing one makes values saved earlier
// unreadable.
QString nameOf(ActionsAtClosing action) {
    switch (action) {
    case ActionsAtClosing::ask:
        return QStringLiteral("ask");
    case ActionsAtClosing::hide:
        return QStringLiteral("hide");
    case ActionsAtClosing::exit:
        return QStringLiteral("exit");
    }
    // Reached only by a value outside the enum; the result is a null string.
    return {};
}

std::optional<ActionsAtClosing> actionsAtClosingByName(QStringView name) {
    // A new action must be added to this list too, or its stored name will not be found.
    return enumByName(std::array{ActionsAtClosing::ask, ActionsAtClosing::hide, ActionsAtClosing::exit}, name);
}

QString present(ActionsAtClosing action, const TextLookup& t) {
    switch (action) {
    case ActionsAtClosing::ask:
        return t.text(QStringLiteral("dialogs.windowClosing.askEachTime"));
    case ActionsAtClosing::hide:
        return t.text(QStringLiteral("common.hide"));
    case ActionsAtClosing::exit:
        return t.text(QStringLiteral("common.exit"));
    }
    return {};
}

QString textOf(ActionsAtClosing action) {
    return QStringLiteral("ActionsAtClosing.") + nameOf(action);
}

} // namespace zelno
