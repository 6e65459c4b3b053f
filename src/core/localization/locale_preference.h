#pragma once

#include "core/localization/app_locale.h"
#include "core/localization/device_locale.h"

#include <QString>
#include <optional>

namespace zelno {

class Logger;

// The preference that keeps the chosen language, by its value's name (appLocaleName).
inline constexpr QStringView localePreferenceKey = u"locale";

// The language that the stored preference names: the device's when nothing is stored, zhCn for the older "zh", the
// value of that exact name otherwise. A text that names no language is logged as an error on `logger` and gives
// English; the stored text itself is left for the user's next choice to replace.
AppLocale readLocalePreference(const std::optional<QString>& stored, const DeviceLocale& device, const Logger& logger);

} // namespace zelno
