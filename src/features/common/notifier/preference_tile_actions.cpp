/*
 * Runs the dialogs behind the general preference tiles and stores what they return. Language and
 * theme share `pick`, to which each passes its options, a reset value and a store function. The
 * close action has a dialog of its own, and the analytics switch acts without one. Storing a
 * chosen value is awaited, so a failure there reaches the caller.
 */
#include "features/common/notifier/preference_tile_actions.h"

#include "core/localization/locale_preferences.h"
#include "core/preferences/analytics_controller.h"
#include "core/preferences/preferences.h"
#include "features/common/data/dialog_notifier.h"
#include "ui/theme/theme_preferences.h"

namespace zelno {

namespace {

template <typename T> using Store = std::function<QCoro::Task<>(T value)>;

} // namespace

// A picker whose choice is stored and whose reset stores `resetTo`; a dismissal stores nothing.
template <typename T>
QCoro::Task<> PreferenceTileActions::pick(ProviderContainer* scope, SettingPickerOptions<T> options, T resetTo,
                                          Store<T> store) {
    // Both values are captured by copy, so the callback does not refer to this coroutine's
    // parameters.
    options.onReset = [store, resetTo] { return store(resetTo); };
    auto picking = scope->notifier(dialogNotifierProvider).showSettingPicker(std::move(options));
    const std::optional<T> chosen = co_await std::move(picking);
    if (!chosen)
        co_return;
    auto storing = store(*chosen);
    co_await std::move(storing);
}

QCoro::Task<> PreferenceTileActions::chooseLocale(ProviderContainer& container) {
    // The store function below copies this pointer and uses it once the user has chosen, so the
    // container must outlive the open picker.
    ProviderContainer* scope = &container;
    const auto t = co_await scope->future(translationsProvider);
    // Filled in after the translations have arrived, so `selected` is the language in force when
    // the picker opens, not when the tile was tapped.
    SettingPickerOptions<AppLocale> options{
        .title = t->pages.settings.general.locale(),
        .selected = scope->read(localePreferencesProvider),
        .options = QList<AppLocale>(allAppLocales.begin(), allAppLocales.end()),
        .getTitle = [](const AppLocale& locale) { return localeName(locale); },
    };
    const Store<AppLocale> store = [scope](AppLocale locale) {
        return scope->notifier(localePreferencesProvider).changeLocale(locale);
    };
    co_await pick(scope, std::move(options), AppLocale::en, store);
}

QCoro::Task<> PreferenceTileActions::chooseThemeMode(ProviderContainer& container) {
    ProviderContainer* scope = &container;
    const auto t = co_await scope->future(translationsProvider);
    SettingPickerOptions<AppThemeMode> options{
        .title = t->pages.settings.general.themeMode(),
        .selected = scope->read(themePreferencesProvider),
        .options = QList<AppThemeMode>(allAppThemeModes.begin(), allAppThemeModes.end()),
        .getTitle = [t](const AppThemeMode& mode) { return present(mode, *t); },
    };
    const Store<AppThemeMode> store = [scope](AppThemeMode mode) {
        return scope->notifier(themePreferencesProvider).changeThemeMode(mode);
    };
    co_await pick(scope, std::move(options), AppThemeMode::system, store);
}

QCoro::Task<> PreferenceTileActions::chooseActionAtClosing(ProviderContainer& container) {
    ProviderContainer* scope = &container;
    // The stored action is read at the moment of opening and passed in as the dialog's current
    // choice.
    auto asking = scope->notifier(dialogNotifierProvider).showActionAtClosing(scope->read(Preferences::actionAtClose));
    const std::optional<ActionsAtClosing> chosen = co_await std::move(asking);
    // The result is empty for any answer that is not one of the three actions, and the stored one
    // is then kept.
    if (chosen)
        co_await scope->notifier(Preferences::actionAtClose).update(*chosen);
}

QCoro::Task<> PreferenceTileActions::toggleAnalytics(ProviderContainer& container, bool shownOn) {
    auto& analytics = container.notifier(analyticsControllerProvider);
    if (shownOn)
        co_await analytics.disableAnalytics();
    else
        co_await analytics.enableAnalytics();
}

} // namespace zelno
