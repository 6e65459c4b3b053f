/*
 * Keeps the profile list's sort key and direction as one value: each operation replaces the whole
 * value and carries the half it does not change over from state().
 */
#include "features/profile/notifier/profiles_sort_notifier.h"

namespace zelno {

QString textOf(const ProfilesSortOrder& order) {
    return QStringLiteral("(by: ") + textOf(order.by) + QStringLiteral(", mode: ") + textOf(order.mode) + u')';
}

ProfilesSortOrder ProfilesSortNotifier::build(Ref&) {
    return {};
}

void ProfilesSortNotifier::changeSort(ProfilesSort by) {
    setState({by, state().mode});
}

void ProfilesSortNotifier::toggleMode() {
    setState({state().by, state().mode == SortMode::ascending ? SortMode::descending : SortMode::ascending});
}

} // namespace zelno
