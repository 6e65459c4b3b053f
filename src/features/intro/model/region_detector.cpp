#include "features/intro/model/region_detector.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <algorithm>

namespace zelno {

namespace {

const QHash<QString, QString>& countryByCity() {
    static const QHash<QString, QString> table = [] {
        const QList<std::pair<const char*, QStringList>> cities{
            {"IR", {QStringLiteral("tehran")}},
            {"AF", {QStringLiteral("kabul")}},
            {"TR", {QStringLiteral("istanbul")}},
            {"CN",
             {QStringLiteral("shanghai"), QStringLiteral("chongqing"), QStringLiteral("urumqi"),
              QStringLiteral("harbin")}},
            {"RU", {QStringLiteral("moscow"),        QStringLiteral("kaliningrad"), QStringLiteral("samara"),
                    QStringLiteral("yekaterinburg"), QStringLiteral("omsk"),        QStringLiteral("novosibirsk"),
                    QStringLiteral("barnaul"),       QStringLiteral("tomsk"),       QStringLiteral("krasnoyarsk"),
                    QStringLiteral("irkutsk"),       QStringLiteral("chita"),       QStringLiteral("yakutsk"),
                    QStringLiteral("vladivostok"),   QStringLiteral("magadan"),     QStringLiteral("sakhalin"),
                    QStringLiteral("kamchatka"),     QStringLiteral("anadyr"),      QStringLiteral("volgograd"),
                    QStringLiteral("saratov"),       QStringLiteral("astrakhan")}},
            {"BR",
             {QStringLiteral("sao_paulo"), QStringLiteral("fortaleza"), QStringLiteral("recife"),
              QStringLiteral("manaus"), QStringLiteral("belem"), QStringLiteral("cuiaba"), QStringLiteral("bahia"),
              QStringLiteral("rio_branco"), QStringLiteral("noronha"), QStringLiteral("porto_velho"),
              QStringLiteral("campo_grande")}},
        };
        QHash<QString, QString> byCity;
        for (const auto& [country, names] : cities)
            for (const QString& city : names)
                byCity.insert(city, QString::fromLatin1(country));
        return byCity;
    }();
    return table;
}

const QStringList& russianAbbreviations() {
    static const QStringList list{QStringLiteral("msk"),  QStringLiteral("yekt"), QStringLiteral("omst"),
                                  QStringLiteral("krat"), QStringLiteral("irkt"), QStringLiteral("yakt"),
                                  QStringLiteral("vlat"), QStringLiteral("magt"), QStringLiteral("pett"),
                                  QStringLiteral("sakt"), QStringLiteral("sret")};
    return list;
}

const QStringList& russianNameParts() {
    static const QStringList list{
        QStringLiteral("ekaterinburg"), QStringLiteral("kaliningrad"),     QStringLiteral("yakutsk"),
        QStringLiteral("vladivostok"),  QStringLiteral("magadan"),         QStringLiteral("sakhalin"),
        QStringLiteral("kamchatka"),    QStringLiteral("astrakhan"),       QStringLiteral("saratov"),
        QStringLiteral("volgograd"),    QStringLiteral("altai"),           QStringLiteral("tomsk"),
        QStringLiteral("transbaikal"),  QStringLiteral("n. central asia"), QStringLiteral("north asia")};
    return list;
}

const QStringList& brazilianNameParts() {
    static const QStringList list{QStringLiteral("e. south america"), QStringLiteral("central brazilian"),
                                  QStringLiteral("tocantins"), QStringLiteral("bahia")};
    return list;
}

QStringList offsetCandidates(int utcOffsetMinutes) {
    static const QList<int> russian{120, 180, 240, 300, 360, 420, 480, 540, 600, 660, 720};
    static const QList<int> brazilian{-120, -180, -240, -300};
    QStringList candidates;
    if (utcOffsetMinutes == 180)
        candidates << QStringLiteral("TR");
    if (utcOffsetMinutes == 480)
        candidates << QStringLiteral("CN");
    if (russian.contains(utcOffsetMinutes))
        candidates << QStringLiteral("RU");
    if (brazilian.contains(utcOffsetMinutes))
        candidates << QStringLiteral("BR");
    return candidates;
}

QString countryOfLanguage(const QString& language) {
    static const QHash<QString, QString> table{
        {QStringLiteral("fa"), QStringLiteral("IR")}, {QStringLiteral("ps"), QStringLiteral("AF")},
        {QStringLiteral("tr"), QStringLiteral("TR")}, {QStringLiteral("zh"), QStringLiteral("CN")},
        {QStringLiteral("ru"), QStringLiteral("RU")}, {QStringLiteral("pt"), QStringLiteral("BR")},
    };
    return table.value(language);
}

bool containsAny(const QString& name, const QStringList& parts) {
    return std::ranges::any_of(parts, [&name](const QString& part) { return name.contains(part); });
}

// `name` is lower case and trimmed. Empty when the name points nowhere.
QString countryFromZoneName(const QString& name, int utcOffsetMinutes) {
    if (name.contains(u'/')) {
        QString city = name.section(u'/', -1);
        city.replace(u' ', u'_');
        if (const auto found = countryByCity().constFind(city); found != countryByCity().constEnd())
            return *found;
    }
    if (name == u"irst" || name == u"irdt" || name.contains(u"iran"))
        return QStringLiteral("IR");
    if (name == u"aft" || name.contains(u"afghanistan"))
        return QStringLiteral("AF");
    if (name == u"trt" || name.contains(u"turkey") || name.contains(u"istanbul"))
        return QStringLiteral("TR");
    if (name.contains(u"china") || name.contains(u"beijing"))
        return QStringLiteral("CN");
    if (name == u"cst" && utcOffsetMinutes == 480)
        return QStringLiteral("CN");
    if (name.contains(u"russia") || name.contains(u"moscow") || russianAbbreviations().contains(name) ||
        containsAny(name, russianNameParts()))
        return QStringLiteral("RU");
    if (name == u"brt" || name == u"brst" || name.contains(u"brazil") || name.contains(u"brasilia") ||
        containsAny(name, brazilianNameParts()))
        return QStringLiteral("BR");
    return {};
}

} // namespace

SystemLocaleParts RegionDetector::parseLocale(const QString& localeName) {
    // Split by hand: a regular expression here would be the intro's only one, and its code is half a MiB resident.
    QString separated = localeName;
    separated.replace(u'.', u'_').replace(u'-', u'_');
    const QStringList parts = separated.split(u'_');
    SystemLocaleParts locale{parts.constFirst().toLower(), {}};
    const auto country =
        std::find_if(parts.cbegin() + 1, parts.cend(), [](const QString& part) { return part.size() == 2; });
    if (country != parts.cend())
        locale.country = country->toUpper();
    return locale;
}

QString RegionDetector::detect(int utcOffsetMinutes, const QString& zoneName, const QString& localeName) {
    if (utcOffsetMinutes == 210)
        return QStringLiteral("IR");
    if (utcOffsetMinutes == 270)
        return parseLocale(localeName).country == u"IR" ? QStringLiteral("IR") : QStringLiteral("AF");
    if (QString country = countryFromZoneName(zoneName.trimmed().toLower(), utcOffsetMinutes); !country.isEmpty())
        return country;
    const QStringList candidates = offsetCandidates(utcOffsetMinutes);
    const SystemLocaleParts locale = parseLocale(localeName);
    if (candidates.contains(locale.country))
        return locale.country;
    if (const QString byLanguage = countryOfLanguage(locale.language); candidates.contains(byLanguage))
        return byLanguage;
    return QStringLiteral("US");
}

} // namespace zelno
