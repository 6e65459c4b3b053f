#pragma once

#include "core/localization/locale_preferences.h"

namespace zelno {

// The catalogue once loaded; none while it still loads.
inline const Translations* loadedTranslations(ProviderContainer& container) {
    const auto translations = container.read(translationsProvider);
    const auto* loaded = translations.valueOrNull();
    return loaded ? loaded->get() : nullptr;
}

} // namespace zelno
