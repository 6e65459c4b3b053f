/*
 * Passes the catalogue held by translationsProvider to a callback, skipping states without data,
 * so a widget keeps its last texts until a catalogue is there.
 */
#include "ui/text_binding.h"

#include "core/localization/locale_preferences.h"

namespace zelno {

TextBinding bindTexts(ProviderContainer& container, std::function<void(const Translations&)> apply) {
    return bindTexts(container,
                     [apply = std::move(apply)](const std::shared_ptr<const Translations>& t) { apply(*t); });
}

TextBinding bindTexts(ProviderContainer& container,
                      std::function<void(const std::shared_ptr<const Translations>&)> apply) {
    return container.listen(
        translationsProvider,
        [apply = std::move(apply)](const auto*, const AsyncValue<std::shared_ptr<const Translations>>& next) {
            if (next.isData())
                apply(*next.valueOrNull());
        },
        true);
}

// The pointer does not own the catalogue, and the shared pointer read here goes at return: use it
// at once rather than storing it.
const Translations* currentTranslations(ProviderContainer& container) {
    const auto translations = container.read(translationsProvider);
    const auto* loaded = translations.valueOrNull();
    return loaded ? loaded->get() : nullptr;
}

} // namespace zelno
