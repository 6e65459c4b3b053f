/*
 * Looks the upper-cased code up in a table built on the first call, so "af" gives Region::af with
 * AppLocale::fa; a miss falls back to the default members of RegionLocale.
 */
#include "features/intro/model/region_locale.h"

#include <QHash>

namespace zelno {

RegionLocale RegionLocale::forCountry(const QString& countryCode) {
    static const QHash<QString, RegionLocale> byCountry{
        {QStringLiteral("IR"), {Region::ir, AppLocale::fa}},   {QStringLiteral("CN"), {Region::cn, AppLocale::zhCn}},
        {QStringLiteral("RU"), {Region::ru, AppLocale::ru}},   {QStringLiteral("AF"), {Region::af, AppLocale::fa}},
        {QStringLiteral("BR"), {Region::br, AppLocale::ptBr}}, {QStringLiteral("TR"), {Region::tr, AppLocale::tr}},
    };
    return byCountry.value(countryCode.toUpper(), RegionLocale{});
}

} // namespace zelno
