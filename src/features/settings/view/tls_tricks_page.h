#pragma once

#include "features/settings/view/settings_list_page.h"

#include <vector>

namespace zelno {

// TLS fragmentation, mixed SNI case and padding. Every row after the first is inert, values still shown, while
// fragmentation is off.
class TlsTricksPage final : public SettingsListPage {
    Q_OBJECT

public:
    TlsTricksPage(ProviderContainer& container, bool canGoBack, QWidget* parent = nullptr);

private:
    std::vector<QWidget*> m_dependent;
    ProviderSubscription<bool> m_fragment;
};

} // namespace zelno
