/*
 * Answers questions about a locale from one constant table with a row for each AppLocale value.
 * row picks the row by the enumerator's number, and the other functions read a column of it or
 * combine several. The tag and the QLocale are both derived from the language and country columns,
 * so they agree with each other.
 */
#include "core/localization/app_locale.h"

namespace zelno {

namespace {

// The strings must be null-terminated, since fromUtf16 is called without a length.
struct LocaleRow {
    const char16_t* name;
    const char16_t* language;
    const char16_t* country;
    const char16_t* pluralTag;
    const char16_t* displayName;
    Qt::LayoutDirection direction;
};

// Rows follow the order of the enumerators: ptBr has the number 6, and rows[6] describes it. A
// value inserted in the enum needs its row at the same place, or the later locales read their
// neighbour's data.
constexpr std::array<LocaleRow, 11> rows{{
    {u"en", u"en", u"", u"en", u"English", Qt::LeftToRight},
    {u"ar", u"ar", u"", u"ar", u"العربية", Qt::RightToLeft},
    {u"es", u"es", u"", u"es", u"Spanish", Qt::LeftToRight},
    {u"fa", u"fa", u"", u"fa", u"فارسی", Qt::RightToLeft},
    {u"fr", u"fr", u"", u"fr", u"Français", Qt::LeftToRight},
    {u"id", u"id", u"", u"id", u"Indonesian", Qt::LeftToRight},
    {u"ptBr", u"pt", u"BR", u"pt", u"Portuguese (Brazil)", Qt::LeftToRight},
    {u"ru", u"ru", u"", u"ru", u"Русский", Qt::LeftToRight},
    {u"tr", u"tr", u"", u"tr", u"Türkçe", Qt::LeftToRight},
    {u"zhCn", u"zh", u"CN", u"zh", u"中文 (中国)", Qt::LeftToRight},
    {u"zhTw", u"zh", u"TW", u"zh", u"中文 (台湾)", Qt::LeftToRight},
}};

const LocaleRow& row(AppLocale locale) {
    // The index is not checked, so the value must be one of the enumerators.
    return rows[static_cast<std::size_t>(locale)];
}

} // namespace

QString appLocaleName(AppLocale locale) {
    return QString::fromUtf16(row(locale).name);
}

std::optional<AppLocale> appLocaleFromName(QStringView name) {
    // The comparison is exact, case included: "ptBr" is found, "ptbr" and "pt_BR" are not.
    for (AppLocale locale : allAppLocales)
        if (name == QStringView(row(locale).name))
            return locale;
    return std::nullopt;
}

QString languageCode(AppLocale locale) {
    return QString::fromUtf16(row(locale).language);
}

QString countryCode(AppLocale locale) {
    return QString::fromUtf16(row(locale).country);
}

QString localeTag(AppLocale locale) {
    const QString country = countryCode(locale);
    return country.isEmpty() ? languageCode(locale) : languageCode(locale) + u'_' + country;
}

QString pluralTag(AppLocale locale) {
    return QString::fromUtf16(row(locale).pluralTag);
}

QString localeName(AppLocale locale) {
    return QString::fromUtf16(row(locale).displayName);
}

Qt::LayoutDirection textDirection(AppLocale locale) {
    return row(locale).direction;
}

QLocale toolkitLocale(AppLocale locale) {
    const QLocale::Language language = QLocale::codeToLanguage(languageCode(locale));
    const QString country = countryCode(locale);
    // With AnyTerritory Qt picks the territory it holds most fitting for the language.
    return QLocale(language, country.isEmpty() ? QLocale::AnyTerritory : QLocale::codeToTerritory(country));
}

QList<QLocale> supportedLocales() {
    QList<QLocale> locales;
    for (AppLocale locale : allAppLocales)
        locales << toolkitLocale(locale);
    return locales;
}

QString textOf(AppLocale locale) {
    return QStringLiteral("AppLocale.") + appLocaleName(locale);
}

} // namespace zelno
