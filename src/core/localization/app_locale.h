#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace zelno {

// The languages of the user interface, in the order of every list of languages.
enum class AppLocale { en, ar, es, fa, fr, id, ptBr, ru, tr, zhCn, zhTw };

inline constexpr AppLocale baseLocale = AppLocale::en;
inline constexpr std::array<AppLocale, 11> allAppLocales{AppLocale::en, AppLocale::ar,   AppLocale::es,   AppLocale::fa,
                                                         AppLocale::fr, AppLocale::id,   AppLocale::ptBr, AppLocale::ru,
                                                         AppLocale::tr, AppLocale::zhCn, AppLocale::zhTw};

// The value's name, as the "locale" preference stores it ("ptBr").
QString appLocaleName(AppLocale locale);
std::optional<AppLocale> appLocaleFromName(QStringView name);

QString languageCode(AppLocale locale);
// Empty for the values without a country.
QString countryCode(AppLocale locale);
// Language alone, or language and country joined by "_" ("pt_BR"); also names the catalogue file.
QString localeTag(AppLocale locale);
QString pluralTag(AppLocale locale);
// The display name, in the language's own script except for es, id and ptBr.
QString localeName(AppLocale locale);
Qt::LayoutDirection textDirection(AppLocale locale);

// The toolkit locale: language and country, no script.
QLocale toolkitLocale(AppLocale locale);
QList<QLocale> supportedLocales();

// "AppLocale.fa", as log lines and the provider observer print it.
QString textOf(AppLocale locale);

} // namespace zelno
