/*
 * Shared base that ties settings tiles to the provider container and starts their tap actions.
 * Subscriptions are stored type-erased in m_held, which ends them with the tile; act() detaches
 * its task, so an action is not tied to the tile's lifetime.
 */
#include "features/common/view/preference_tile.h"

#include "core/logger/logger.h"
#include "core/utils/detach.h"
#include "ui/text_binding.h"

namespace zelno {

PreferenceTile::PreferenceTile(ProviderContainer& container, Icon icon, QWidget* parent)
    : ListTile(icon, parent)
    , m_container(container) {}

void PreferenceTile::watchTexts(std::function<void(const Translations& t)> onChange) {
    m_held.push_back(std::make_shared<TextBinding>(bindTexts(m_container, std::move(onChange))));
}

std::shared_ptr<const Translations> PreferenceTile::texts() const {
    const auto state = m_container.read(translationsProvider);
    if (const auto* loaded = state.valueOrNull())
        return *loaded;
    // An empty set of texts stands in, so callers can dereference the result without a check.
    return std::make_shared<const Translations>();
}

void PreferenceTile::act(QCoro::Task<> action, QString what) const {
    detach(std::move(action), std::move(what), Logger::forType<PreferenceTile>());
}

} // namespace zelno

#include "moc_preference_tile.cpp"
