#pragma once

#include "features/settings/view/settings_list_page.h"

namespace zelno {

// The general settings: language, theme, analytics, IP check, close action, start at login and minimised, memory
// limit, debug mode, log level, connection test URL and interval, Clash API port and xray-core parsing.
class GeneralPage final : public SettingsListPage {
    Q_OBJECT

public:
    GeneralPage(ProviderContainer& container, bool canGoBack, QWidget* parent = nullptr);
};

} // namespace zelno
