#pragma once

#include "features/profile/model/profiles_sort.h"
#include "features/profile/model/sort_mode.h"
#include "state/providers.h"

namespace zelno {

// The order of the profile list: a key and a direction.
struct ProfilesSortOrder {
    ProfilesSort by = ProfilesSort::lastUpdate;
    SortMode mode = SortMode::descending;
    friend bool operator==(const ProfilesSortOrder&, const ProfilesSortOrder&) = default;
};

// "(by: ProfilesSort.lastUpdate, mode: SortMode.descending)"
QString textOf(const ProfilesSortOrder& order);

// The user's order of the profile list, in memory only: (lastUpdate, descending) again whenever no view shows it.
class ProfilesSortNotifier : public Notifier<ProfilesSortOrder> {
public:
    ProfilesSortOrder build(Ref& ref) override;

    // A new key, the same direction.
    void changeSort(ProfilesSort by);
    // The other direction, the same key.
    void toggleMode();
};

inline const auto profilesSortNotifierProvider =
    NotifierProvider<ProfilesSortNotifier>("profilesSortNotifierProvider").autoDispose();

} // namespace zelno
