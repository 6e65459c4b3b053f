#pragma once

#include "features/chain/model/chain_type.h"
#include "features/profile/model/profile_entity.h"
#include "features/settings/view/settings_list_page.h"
#include "singbox/model/chain_mode.h"

#include <array>
#include <optional>

class QLabel;

namespace zelno {

class ChainTimeline;

// The chain as a timeline of its five stations; under the active level, the settings of its mode.
class ChainOptionsPage final : public SettingsListPage {
    Q_OBJECT

public:
    ChainOptionsPage(ProviderContainer& container, bool canGoBack, QWidget* parent = nullptr);

private:
    void showLevel(ChainType type);
    std::vector<QWidget*> rowsOf(ChainType type, ChainMode mode);
    void showActiveProfile();

    ProviderContainer& m_container;
    ChainTimeline* m_extraSecurity;
    ChainTimeline* m_unblocker;
    QLabel* m_activeProfile;
    // What each level shows now, so a change elsewhere does not rebuild its rows (and close their dialogs' owners).
    std::array<std::optional<ChainMode>, 2> m_shown{};
    ProviderSubscription<ChainStatus> m_status;
    ProviderSubscription<ChainMode> m_extraSecurityMode;
    ProviderSubscription<ChainMode> m_unblockerMode;
    ProviderSubscription<AsyncValue<std::optional<ProfileEntity>>> m_active;
    ProviderSubscription<AsyncValue<std::shared_ptr<const Translations>>> m_translations;
};

} // namespace zelno
