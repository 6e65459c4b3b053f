#pragma once

#include "features/profile/model/user_override.h"

#include <QString>
#include <optional>

namespace zelno {

class Translations;

// The add-profile sheet's manual form: what it says about its fields when submitted, and what it adds.
namespace manual_profile_form {

// "Name is required" for empty text; blanks pass (they are trimmed away when stored).
std::optional<QString> nameError(const QString& name, const Translations& t);
// "Invalid URL" for anything that is no URL, empty text included.
std::optional<QString> urlError(const QString& url, const Translations& t);
// The override the form adds: the trimmed name, the switch, and the slider's whole hours when at least one. The
// interval is kept even when automatic updates are turned off.
UserOverride overrideOf(const QString& name, bool autoUpdateDisabled, double sliderHours);

} // namespace manual_profile_form

} // namespace zelno
