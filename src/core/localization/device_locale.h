#pragma once

#include "core/localization/app_locale.h"

#include <QString>

namespace zelno {

// The device's primary locale as codes; an empty code is an absent one.
struct DeviceLocale {
    QString language;
    QString script;
    QString country;

    // The platform's locale.
    static DeviceLocale system();
};

// The interface language that best matches the device: language and country first, then the language alone, then the
// country alone, else English. Deprecated codes count as their preferred replacements ("in" as "id").
AppLocale findDeviceLocale(const DeviceLocale& device);

} // namespace zelno
