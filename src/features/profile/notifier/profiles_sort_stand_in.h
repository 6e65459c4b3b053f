/*
 * Holds a sort key and a direction as one pair in a notifier, with helpers that turn them into
 * text. The pair is replaced as a whole, so listeners get key and direction together; present
 * gives a key's translated name, textOf a fixed form that does not depend on the language.
 */
#pragma once

#include "core/localization/translations.h"
#include "state/providers.h"

#include <utility>

namespace zelno {

// The profile list's sort key and direction. Stands in until the profile list exists.
enum class ProfilesSort { lastUpdate, name };
enum class SortMode { ascending, descending };

// Anything but lastUpdate is shown as the name key, so a further enumerator needs its own case
// here and in textOf.
inline QString present(ProfilesSort sort, const Translations& t) {
    return sort == ProfilesSort::lastUpdate ? t.dialogs.sortProfiles.sort.lastUpdate()
                                            : t.dialogs.sortProfiles.sort.name();
}
inline QString nameOf(SortMode mode) {
    return mode == SortMode::ascending ? QStringLiteral("ascending") : QStringLiteral("descending");
}
inline QString textOf(const std::pair<ProfilesSort, SortMode>& sort) {
    // The starting pair gives "(ProfilesSort.lastUpdate, SortMode.descending)".
    return QStringLiteral("(") +
           (sort.first == ProfilesSort::lastUpdate ? QStringLiteral("ProfilesSort.lastUpdate")
                                                   : QStringLiteral("ProfilesSort.name")) +
           QStringLiteral(", SortMode.") + nameOf(sort.second) + u')';
}

class ProfilesSortNotifier final : public Notifier<std::pair<ProfilesSort, SortMode>> {
public:
    std::pair<ProfilesSort, SortMode> build(Ref&) override { return {ProfilesSort::lastUpdate, SortMode::descending}; }
    void toggleMode() {
        setState({state().first, state().second == SortMode::ascending ? SortMode::descending : SortMode::ascending});
    }
    void changeSort(ProfilesSort sort) { setState({sort, state().second}); }
};

inline const auto profilesSortNotifierProvider =
    NotifierProvider<ProfilesSortNotifier>("profilesSortNotifierProvider").autoDispose();

} // namespace zelno
