/*
 * Turns the stored language name into a locale, handing over to the device match when nothing is
 * stored and to the base locale when the name is unknown.
 */
#include "core/localization/locale_preference.h"

#include "core/logger/logger.h"

namespace zelno {

AppLocale readLocalePreference(const std::optional<QString>& stored, const DeviceLocale& device, const Logger& logger) {
    if (!stored)
        return findDeviceLocale(device);
    if (*stored == u"zh")
        return AppLocale::zhCn;
    if (const auto locale = appLocaleFromName(*stored))
        return *locale;
    logger.error(QStringLiteral("error setting locale: [") + *stored + u']',
                 QStringLiteral("no AppLocale named \"") + *stored + u'"');
    return baseLocale;
}

} // namespace zelno
