#pragma once

#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/preferences/preferences_notifier.h"
#include "core/utils/detach.h"
#include "features/settings/notifier/setting_tile_actions.h"
#include "state/text_form.h"
#include "ui/list_tile.h"
#include "ui/text_binding.h"

#include <functional>

namespace zelno {

// A settings row that shows a preference's value and edits it in the input dialog; what the dialog returns is
// stored through the preference. A disabled row is dimmed and ignores clicks. Texts follow the language.
template <typename T, typename P = T> class ValuePreferenceWidget final : public ListTile {
public:
    using Preference = NotifierProvider<PreferencesNotifier<T, P>>;

    struct Options {
        std::function<QString(const Translations&)> title;
        // The subtitle; the value's text form without one.
        std::function<QString(const T&, const Translations&)> presentValue{};
        // The dialog's rules for the given title; a plain text entry without.
        std::function<ValueTileInput<T>(QString title)> input{};
    };

    // `preference` is one of the app's provider declarations, which live as long as the program.
    ValuePreferenceWidget(ProviderContainer& container, const Preference& preference, Icon icon, Options options,
                          QWidget* parent = nullptr)
        : ListTile(icon, parent)
        , m_container(container)
        , m_preference(preference)
        , m_options(std::move(options)) {
        setAccessibleName(preference.name());
        m_value = container.listen(m_preference, [this](const T*, const T&) { refresh(); });
        m_translations = bindTexts(container, [this](const Translations&) { refresh(); });
        connect(this, &QAbstractButton::clicked, this, [this] {
            const auto translations = m_container.read(translationsProvider);
            const auto* t = translations.valueOrNull();
            if (!t)
                return;
            const QString title = m_options.title(**t);
            ValueTileInput<T> input = m_options.input ? m_options.input(title) : ValueTileInput<T>{.title = title};
            detach(SettingTileActions::editValue(m_container, m_preference, std::move(input)),
                   QStringLiteral("editing ") + m_preference.name(), Logger::forType<ListTile>());
        });
    }

private:
    void refresh() {
        const auto translations = m_container.read(translationsProvider);
        const auto* t = translations.valueOrNull();
        if (!t)
            return;
        setTitle(m_options.title(**t));
        const T value = m_container.read(m_preference);
        setSubtitle(m_options.presentValue ? m_options.presentValue(value, **t) : describe(value));
    }

    ProviderContainer& m_container;
    const Preference& m_preference;
    Options m_options;
    ProviderSubscription<AsyncValue<std::shared_ptr<const Translations>>> m_translations;
    ProviderSubscription<T> m_value;
};

} // namespace zelno
