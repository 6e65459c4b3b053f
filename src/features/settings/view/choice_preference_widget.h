#pragma once

#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/preferences/preferences_notifier.h"
#include "core/utils/detach.h"
#include "features/common/data/dialog_notifier.h"
#include "features/common/view/country_flag.h"
#include "ui/list_tile.h"
#include "ui/text_binding.h"

#include <QLabel>
#include <QList>
#include <functional>
#include <optional>

namespace zelno {

// A tile that shows one value of a fixed list and picks another in the picker dialog. With `update` set it stores
// the pick through the preference itself, then tells `onChanged`; without, it only tells `onChanged`. Texts follow
// the language.
template <typename T, typename P = T> class ChoicePreferenceWidget final : public ListTile {
public:
    using Preference = typename PreferencesNotifier<T, P>::ProviderType;

    struct Options {
        std::function<QString(const Translations&)> title;
        QList<T> choices;
        std::function<QString(const T&, const Translations&)> presentChoice;
        // A circular flag for the code in parentheses at the end of the label, in the tile and the picker.
        bool showFlag = false;
        bool update = true;
        std::function<void(const T&)> onChanged{};
    };

    // `preference` is one of the app's provider declarations, which live as long as the program.
    ChoicePreferenceWidget(ProviderContainer& container, const Preference& preference, Icon icon, Options options,
                           QWidget* parent = nullptr)
        : ListTile(icon, parent)
        , m_container(container)
        , m_preference(preference)
        , m_options(std::move(options)) {
        if (m_options.showFlag) {
            m_flag = new QLabel;
            m_flag->setFixedSize(kFlagSize, kFlagSize);
            setTrailing(m_flag);
        }
        m_value = container.listen(m_preference, [this](const T*, const T&) { refresh(); });
        m_translations = bindTexts(container, [this](const Translations&) { refresh(); });
        connect(this, &QAbstractButton::clicked, this, [this] {
            detach(pick(), QStringLiteral("choosing ") + m_preference.name(), Logger::forType<ListTile>());
        });
    }

private:
    void refresh() {
        const auto translations = m_container.read(translationsProvider);
        const auto* t = translations.valueOrNull();
        if (!t)
            return;
        setTitle(m_options.title(**t));
        const QString label = m_options.presentChoice(m_container.read(m_preference), **t);
        setSubtitle(label);
        if (m_flag)
            m_flag->setPixmap(CountryFlag::byTitle(label, kFlagSize, devicePixelRatioF()));
    }

    QCoro::Task<> pick() {
        // The tile may be gone when the dialog closes: work from copies.
        ProviderContainer* container = &m_container;
        const Preference* preference = &m_preference;
        const Options options = m_options;
        const auto translations = container->read(translationsProvider);
        const auto* t = translations.valueOrNull();
        if (!t)
            co_return;
        const std::shared_ptr<const Translations> texts = *t;
        SettingPickerOptions<T> picker{
            .title = options.title(*texts),
            .selected = container->read(*preference),
            .options = options.choices,
            .getTitle = [texts, present = options.presentChoice](const T& value) { return present(value, *texts); },
            .onReset = [container, preference] { return container->notifier(*preference).reset(); },
            .showFlag = options.showFlag,
        };
        auto shown = container->notifier(dialogNotifierProvider).showSettingPicker(std::move(picker));
        const std::optional<T> picked = co_await std::move(shown);
        if (!picked)
            co_return;
        if (options.update) {
            auto store = container->notifier(*preference).update(*picked);
            co_await std::move(store);
        }
        if (options.onChanged)
            options.onChanged(*picked);
    }

    static constexpr int kFlagSize = 40;

    ProviderContainer& m_container;
    const Preference& m_preference;
    Options m_options;
    QLabel* m_flag = nullptr;
    ProviderSubscription<AsyncValue<std::shared_ptr<const Translations>>> m_translations;
    ProviderSubscription<T> m_value;
};

} // namespace zelno
