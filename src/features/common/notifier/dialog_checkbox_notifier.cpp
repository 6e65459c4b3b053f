/*
 * Holds the ticked protocols as a list and replaces the whole list at each toggle.
 */
#include "features/common/notifier/dialog_checkbox_notifier.h"

#include <algorithm>

namespace zelno {

QString textOf(config::Protocol protocol) {
    return QStringLiteral("Protocol.") + QString::fromStdString(config::Protocol_Name(protocol));
}

std::vector<config::Protocol> DialogCheckboxNotifier::build(Ref&) {
    return arg();
}

void DialogCheckboxNotifier::update(config::Protocol value) {
    // A copy is edited: from [A, B], toggling A gives [B], and toggling it again gives [B, A].
    auto next = state();
    const auto found = std::find(next.begin(), next.end(), value);
    if (found != next.end())
        next.erase(found);
    else
        next.push_back(value);
    setState(std::move(next));
}

} // namespace zelno
