#pragma once

#include "core/localization/text_lookup.h"

#include <QString>
#include <optional>

namespace zelno {

// What closing the window does; stored by name.
enum class ActionsAtClosing { ask, hide, exit };

// "ask", "hide" or "exit".
QString nameOf(ActionsAtClosing action);
std::optional<ActionsAtClosing> actionsAtClosingByName(QStringView name);
// "Ask each time", "Hide" or "Exit" in the active language.
QString present(ActionsAtClosing action, const TextLookup& t);
// "ActionsAtClosing.ask"
QString textOf(ActionsAtClosing action);

} // namespace zelno
