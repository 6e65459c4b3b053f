#pragma once

#include "core/preferences/preferences_entry.h"
#include "state/providers.h"

#include <optional>

namespace zelno {

// Whether debug mode is on: the stored "debug_mode", by default on in the dev environment.
class DebugModeNotifier : public Notifier<bool> {
public:
    bool build(Ref& ref) override;

    // Stores `value` and yields whether it was stored; the state follows only a successful write, so it never
    // differs from what the next start reads.
    QCoro::Task<bool> update(bool value);

private:
    std::optional<PreferencesEntry<bool>> m_entry;
};

inline const auto debugModeNotifierProvider = NotifierProvider<DebugModeNotifier>("debugModeNotifierProvider");

} // namespace zelno
