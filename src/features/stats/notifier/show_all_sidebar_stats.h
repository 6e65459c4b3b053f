#pragma once

#include "core/preferences/preferences_notifier.h"

namespace zelno {

// Whether the sidebar shows the expanded traffic cards.
inline const auto showAllSidebarStatsProvider =
    PreferencesNotifier<bool>::createAutoDispose(QStringLiteral("show_all_sidebar_stats"), false);

} // namespace zelno
