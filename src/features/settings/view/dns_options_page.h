#pragma once

#include "features/settings/view/settings_list_page.h"

namespace zelno {

// The resolvers and domain strategies the core uses, and fake DNS.
class DnsOptionsPage final : public SettingsListPage {
    Q_OBJECT

public:
    DnsOptionsPage(ProviderContainer& container, bool canGoBack, QWidget* parent = nullptr);
};

} // namespace zelno
