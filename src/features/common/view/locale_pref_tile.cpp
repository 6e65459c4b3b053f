#include "features/common/view/locale_pref_tile.h"

#include "core/localization/locale_preferences.h"
#include "features/common/notifier/dialog_notifier.h"

namespace zelno {

LocalePrefTile::LocalePrefTile(ProviderContainer& container, QWidget* parent)
    : ListTile(Icon::translate, parent)
    , m_container(container) {
    setObjectName(QStringLiteral("localePrefTile"));
    m_translations = container.listen(translationsProvider, [this](const auto*, const auto&) { refresh(); });
    m_locale = container.listen(localePreferencesProvider, [this](const auto*, const auto&) { refresh(); });
    refresh();
    connect(this, &QAbstractButton::clicked, this, [this] { pick(); });
}

void LocalePrefTile::refresh() {
    const auto translations = m_container.read(translationsProvider);
    if (const auto* t = translations.valueOrNull())
        setTitle((*t)->pages.settings.general.locale());
    setSubtitle(localeName(m_container.read(localePreferencesProvider)));
}

QCoro::Task<> LocalePrefTile::pick() {
    ProviderContainer* container = &m_container;
    const auto translations = container->read(translationsProvider);
    const auto* t = translations.valueOrNull();
    if (!t)
        co_return;
    SettingPickerOptions<AppLocale> options{
        .title = (*t)->pages.settings.general.locale(),
        .selected = container->read(localePreferencesProvider),
        .options = QList<AppLocale>(allAppLocales.begin(), allAppLocales.end()),
        .getTitle = [](const AppLocale& locale) { return localeName(locale); },
        .onReset = [container] { return container->notifier(localePreferencesProvider).changeLocale(AppLocale::en); },
        .showFlag = false,
    };
    auto shown = container->notifier(dialogNotifierProvider).showSettingPicker(std::move(options));
    const std::optional<AppLocale> picked = co_await std::move(shown);
    if (!picked)
        co_return;
    auto change = container->notifier(localePreferencesProvider).changeLocale(*picked);
    co_await std::move(change);
}

} // namespace zelno
