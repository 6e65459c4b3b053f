/*
 * Checks the form's name and link, answering with a localized message or none, and turns its
 * values into a user override.
 */
#include "features/profile/model/manual_profile_form.h"

#include "core/localization/translations.h"
#include "core/utils/validators.h"

#include <cmath>

namespace zelno::manual_profile_form {

std::optional<QString> nameError(const QString& name, const Translations& t) {
    if (name.isEmpty())
        return t.pages.profileDetails.form.emptyName();
    return std::nullopt;
}

std::optional<QString> urlError(const QString& url, const Translations& t) {
    if (!isUrl(url))
        return t.pages.profileDetails.form.invalidUrl();
    return std::nullopt;
}

UserOverride overrideOf(const QString& name, bool autoUpdateDisabled, double sliderHours) {
    // Truncation drops the fraction: 2.7 becomes 2, while 0.9 becomes 0, which overrideOf stores
    // as no interval.
    const auto hours = static_cast<qint64>(std::trunc(sliderHours));
    return UserOverride{.version = 1,
                        .name = name.trimmed(),
                        .isAutoUpdateDisable = autoUpdateDisabled,
                        .updateInterval = hours >= 1 ? std::optional<qint64>(hours) : std::nullopt};
}

} // namespace zelno::manual_profile_form
