#pragma once

#include "features/chain/model/chain_type.h"
#include "features/common/view/adaptive_menu_item.h"
#include "singbox/model/chain_mode.h"
#include "state/providers.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

namespace zelno {

class AdaptiveMenu;
class Translations;

// A chain level's mode as a chip (its icon, "Disable" while the level is off, a drop-down arrow) that opens the
// level's mode menu. With `openConfiguration` the menu ends with the entry that leads to the chain page.
class ChainModeButton final : public QWidget {
    Q_OBJECT

public:
    ChainModeButton(ProviderContainer& container, ChainType type, std::function<void()> openConfiguration = {},
                    QWidget* parent = nullptr);

    QAbstractButton* chip() const { return m_chip; }

private:
    void rebuild();
    void refresh();
    std::vector<AdaptiveMenuItem<>> menuItems(const Translations& t) const;

    ProviderContainer& m_container;
    ChainType m_type;
    std::function<void()> m_openConfiguration;
    AdaptiveMenu* m_menu = nullptr;
    QAbstractButton* m_chip = nullptr;
    ProviderSubscription<AsyncValue<std::shared_ptr<const Translations>>> m_translations;
    ProviderSubscription<ChainStatus> m_status;
    ProviderSubscription<ChainMode> m_mode;
};

} // namespace zelno
