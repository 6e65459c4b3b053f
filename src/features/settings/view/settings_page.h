#pragma once

#include "features/settings/view/settings_list_page.h"

#include <functional>
#include <vector>

namespace zelno {

class AdaptiveMenu;
class ListTile;

// The settings screen: the options menu (import, export, reset of the core options) and the rows that lead to each
// section. `go` goes to a section's named route, replacing the location.
class SettingsPage final : public SettingsListPage {
    Q_OBJECT

public:
    using Go = std::function<void(const QString& route)>;

    SettingsPage(ProviderContainer& container, bool isMobile, Go go, bool canGoBack = false, QWidget* parent = nullptr);

protected:
    void retranslate(const Translations& t) override;

private:
    void showSections();
    void buildMenu(const Translations& t);

    ProviderContainer& m_container;
    bool m_isMobile;
    Go m_go;
    AdaptiveMenu* m_menu = nullptr;
    std::vector<ListTile*> m_rows;
    ProviderSubscription<AsyncValue<bool>> m_hasAnyProfile;
};

} // namespace zelno
