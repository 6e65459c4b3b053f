/*
 * Splits the platform's locale into codes and picks the supported language closest to them. The
 * search first replaces outdated codes, then tries ever looser matches over allAppLocales. The
 * order of that list decides between equal candidates.
 */
#include "core/localization/device_locale.h"

#include <QLocale>
#include <QStringList>
#include <vector>

namespace zelno {

namespace {

QString preferredLanguage(const QString& code) {
    if (code == u"in")
        return QStringLiteral("id");
    if (code == u"iw")
        return QStringLiteral("he");
    return code;
}

QString preferredCountry(const QString& code) {
    static const QHash<QString, QString> replacements{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    // A code outside the table comes back unchanged, an empty one included.
    return replacements.value(code, code);
}

} // namespace

DeviceLocale DeviceLocale::system() {
    // The BCP 47 name carries a script only where the locale names one ("zh-Hant-TW"), unlike QLocale::script(),
    // which always fills in the likely one.
    const QStringList parts = QLocale::system().bcp47Name().split(u'-');
    DeviceLocale device;
    device.language = parts.value(0);
    // The length of a subtag tells its role: "zh-Hant-TW" gives the script Hant and the country
    // TW. Subtags of other lengths are passed over.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts[i].size() == 4)
            device.script = parts[i];
        else if (parts[i].size() == 2 || parts[i].size() == 3)
            device.country = parts[i];
    }
    // The name can leave out a country that the language makes likely, as "en" does for the United
    // States, so the territory supplies it.
    if (device.country.isEmpty() && QLocale::system().territory() != QLocale::AnyTerritory)
        device.country = QLocale::territoryToCode(QLocale::system().territory());
    return device;
}

AppLocale findDeviceLocale(const DeviceLocale& device) {
    const QString language = preferredLanguage(device.language);
    const QString country = preferredCountry(device.country);

    // With a script named, this exact test is skipped and the steps below decide; they still
    // compare the country where several locales share the language.
    if (device.script.isEmpty()) {
        for (AppLocale locale : allAppLocales)
            if (languageCode(locale) == language && countryCode(locale) == country)
                return locale;
    }

    std::vector<AppLocale> sameLanguage;
    for (AppLocale locale : allAppLocales)
        if (languageCode(locale) == language)
            sameLanguage.push_back(locale);

    // A language with a single locale wins whatever the country, so a device set to another region
    // still gets its own language.
    if (sameLanguage.size() == 1)
        return sameLanguage.front();
    // No locale has the language, so the first one with the device's country is taken before the
    // base locale.
    if (sameLanguage.empty()) {
        for (AppLocale locale : allAppLocales)
            if (countryCode(locale) == country)
                return locale;
        return baseLocale;
    }
    if (country.isEmpty())
        return sameLanguage.front();
    for (AppLocale locale : sameLanguage)
        if (countryCode(locale) == country)
            return locale;
    // The language matches but no country does, so the first in allAppLocales order stands for the
    // language.
    return sameLanguage.front();
}

} // namespace zelno
