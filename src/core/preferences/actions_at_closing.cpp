#include "core/preferences/actions_at_closing.h"

namespace zelno {

QString nameOf(ActionsAtClosing action) {
    switch (action) {
    case ActionsAtClosing::ask:
        return QStringLiteral("ask");
    case ActionsAtClosing::hide:
        return QStringLiteral("hide");
    case ActionsAtClosing::exit:
        return QStringLiteral("exit");
    }
    return {};
}

std::optional<ActionsAtClosing> actionsAtClosingByName(QStringView name) {
    for (const auto action : {ActionsAtClosing::ask, ActionsAtClosing::hide, ActionsAtClosing::exit})
        if (nameOf(action) == name)
            return action;
    return std::nullopt;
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
