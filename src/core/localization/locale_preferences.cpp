/*
 * Holds the active language as provider state and derives the translation root from it. The
 * notifier's build reads the stored name, changeLocale replaces the state and then writes the
 * name, and translationsProvider watches the state, so a new language leads to a new root. The
 * shared preferences must have a value before either notifier method runs.
 */
#include "core/localization/locale_preferences.h"

#include "core/localization/catalogue_store.h"
#include "core/localization/locale_preference.h"
#include "core/logger/logger.h"
#include "core/preferences/shared_preferences.h"

namespace zelno {

const NotifierProvider<LocalePreferences> localePreferencesProvider("localePreferencesProvider");

const FutureProvider<std::shared_ptr<const Translations>>
    translationsProvider("translationsProvider", [](Ref& ref) -> QCoro::Task<std::shared_ptr<const Translations>> {
        const AppLocale locale = ref.watch(localePreferencesProvider);
        auto root = CatalogueStore::shared().build(locale);
        // Thrown inside the coroutine, the reason reaches whoever awaits the task.
        if (!root)
            throw std::runtime_error(root.error().toStdString());
        co_return *root;
    });

AppLocale LocalePreferences::build(Ref& ref) {
    const auto preferences = ref.watch(sharedPreferencesProvider).requireValue();
    const Logger logger = Logger::forType<LocalePreferences>();
    std::optional<QString> stored;
    // A stored value of another type throws instead of reading as absent. It is logged with the
    // value found, and English is used without asking the device's locale.
    try {
        stored = preferences->getString(localePreferenceKey.toString());
    } catch (const PreferenceTypeError& error) {
        logger.error(QStringLiteral("error setting locale: [%1]")
                         .arg(describe(preferences->get(localePreferenceKey.toString()))),
                     QString::fromUtf8(error.what()));
        return AppLocale::en;
    }
    return readLocalePreference(stored, DeviceLocale::system(), logger);
}

QCoro::Task<> LocalePreferences::changeLocale(AppLocale locale) {
    setState(locale);
    // Read, not watched: the write needs the value once and no subscription.
    const auto preferences = ref().read(sharedPreferencesProvider).requireValue();
    auto write = preferences->setString(localePreferenceKey.toString(), appLocaleName(locale));
    if (!co_await std::move(write))
        throw std::runtime_error("could not store the language");
}

QString textOf(const std::shared_ptr<const Translations>& translations) {
    return translations ? QStringLiteral("Translations") : QStringLiteral("null");
}

} // namespace zelno

// The header declares these instances with extern; the empty first argument makes this the place
// that defines them.
ZELNO_STATE_INSTANCES(, zelno::AppLocale)
ZELNO_NOTIFIER_PROVIDER_INSTANCES(, zelno::LocalePreferences)
ZELNO_ASYNC_STATE_INSTANCES(, std::shared_ptr<const zelno::Translations>)
ZELNO_FUTURE_PROVIDER_INSTANCES(, std::shared_ptr<const zelno::Translations>)
