#pragma once

#include "core/localization/app_locale.h"
#include "core/localization/translations.h"
#include "state/providers.h"

#include <QString>

namespace zelno {

// The active interface language: from the stored "locale" preference, else the device's; changed only by
// changeLocale.
class LocalePreferences final : public Notifier<AppLocale> {
public:
    AppLocale build(Ref& ref) override;
    // Switches at once, then stores the choice; a failed write reaches the caller and leaves the new language on.
    QCoro::Task<> changeLocale(AppLocale locale);
};

ZELNO_STATE_INSTANCES(extern, AppLocale)
ZELNO_NOTIFIER_PROVIDER_INSTANCES(extern, LocalePreferences)
extern const NotifierProvider<LocalePreferences> localePreferencesProvider;

// The catalogue root of the active language; follows every change of localePreferencesProvider.
ZELNO_ASYNC_STATE_INSTANCES(extern, std::shared_ptr<const Translations>)
ZELNO_FUTURE_PROVIDER_INSTANCES(extern, std::shared_ptr<const Translations>)
extern const FutureProvider<std::shared_ptr<const Translations>> translationsProvider;

QString textOf(const std::shared_ptr<const Translations>& translations);

} // namespace zelno
