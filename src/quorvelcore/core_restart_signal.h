#pragma once

#include "state/providers.h"

namespace zelno {

// A counter whose every bump makes the views that follow the core subscribe to its streams again. The value itself
// means nothing; it starts from 0 whenever nobody watched it.
class CoreRestartSignal final : public Notifier<int> {
public:
    int build(Ref& ref) override;
    void restart();
};

inline const auto coreRestartSignalProvider =
    NotifierProvider<CoreRestartSignal>("coreRestartSignalProvider").autoDispose();

} // namespace zelno
