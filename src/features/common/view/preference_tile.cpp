#include "features/common/view/preference_tile.h"

#include "core/logger/logger.h"
#include "core/utils/detach.h"

namespace zelno {

PreferenceTile::PreferenceTile(ProviderContainer& container, Icon icon, QWidget* parent)
    : ListTile(icon, parent)
    , m_container(container) {}

void PreferenceTile::watchTexts(std::function<void(const Translations& t)> onChange) {
    watch(translationsProvider, [onChange](const AsyncValue<std::shared_ptr<const Translations>>& next) {
        if (const auto* t = next.valueOrNull())
            onChange(**t);
    });
}

std::shared_ptr<const Translations> PreferenceTile::texts() const {
    const auto state = m_container.read(translationsProvider);
    if (const auto* loaded = state.valueOrNull())
        return *loaded;
    return std::make_shared<const Translations>();
}

void PreferenceTile::act(QCoro::Task<> action, QString what) const {
    detach(std::move(action), std::move(what), Logger::forType<PreferenceTile>());
}

} // namespace zelno
