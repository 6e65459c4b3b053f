#pragma once

#include "features/settings/view/settings_list_page.h"

namespace zelno {

// How traffic enters the core: service mode, strict route, TUN implementation, the mixed and direct ports with their
// switches, and sharing the proxy with the local network.
class InboundOptionsPage final : public SettingsListPage {
    Q_OBJECT

public:
    InboundOptionsPage(ProviderContainer& container, bool canGoBack, QWidget* parent = nullptr);
};

} // namespace zelno
