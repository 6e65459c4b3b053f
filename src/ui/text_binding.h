#pragma once

#include "state/providers.h"

#include <functional>
#include <memory>

namespace zelno {

class Translations;

using TextBinding = ProviderSubscription<AsyncValue<std::shared_ptr<const Translations>>>;

// Keeps a widget's texts in the active language: `apply` runs at once when the catalogue is loaded and again after
// each change of language, for as long as the returned binding is held.
[[nodiscard]] TextBinding bindTexts(ProviderContainer& container, std::function<void(const Translations&)> apply);
// The same, for a widget that keeps the catalogue it shows.
[[nodiscard]] TextBinding bindTexts(ProviderContainer& container,
                                    std::function<void(const std::shared_ptr<const Translations>&)> apply);

// The catalogue of the active language, or null while it loads.
const Translations* currentTranslations(ProviderContainer& container);

} // namespace zelno
