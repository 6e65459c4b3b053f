#pragma once

#include "features/profile/model/profile_entity.h"
#include "state/async_value.h"

#include <QString>
#include <expected>
#include <variant>

namespace zelno {

// The profile details page's record: the stored profile with the user's edits, and the content it shows and saves.
struct ProfileDetailsState {
    // Loading while a save runs.
    AsyncValue<std::monostate> loadingState = AsyncValue<std::monostate>::data({});
    // Carries the edited user override.
    ProfileEntity profile;
    QString configContent = {};
    // Stays true after a save.
    bool isDetailsChanged = false;

    friend bool operator==(const ProfileDetailsState&, const ProfileDetailsState&) = default;
};

// "ProfileDetailsState(loadingState: ..., profile: ..., configContent: <N characters>, isDetailsChanged: false)".
// The content is counted, not quoted: configurations carry credentials.
QString textOf(const ProfileDetailsState& state);

// The proxy part of a generated configuration, as the details page edits it:
// {"outbounds": [<outbounds but groups, DNS, block and direct>],"endpoints":[<endpoints>] }
// The error says why the text was not reduced: not a JSON object, or "endpoints" not a list.
std::expected<QString, QString> reduceProfileContent(const QString& configuration);

} // namespace zelno
