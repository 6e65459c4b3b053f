#pragma once

#include "core/logger/logger.h"
#include "core/preferences/preferences_entry.h"
#include "features/proxy/model/proxies_sort.h"
#include "state/providers.h"

#include <optional>

namespace zelno {

// The proxies page's sort mode, kept in the preference "proxies_sort_mode" by name (delay when missing or unknown).
class ProxiesSortNotifier : public Notifier<ProxiesSort> {
public:
    ProxiesSort build(Ref& ref) override;
    // Takes the new mode at once; completes when it is stored.
    QCoro::Task<> update(ProxiesSort sort);

private:
    std::optional<PreferencesEntry<ProxiesSort, QString>> m_entry;
    const Logger m_logger = Logger::forType<ProxiesSortNotifier>();
};

inline const auto proxiesSortNotifierProvider = NotifierProvider<ProxiesSortNotifier>("proxiesSortNotifierProvider");

} // namespace zelno
