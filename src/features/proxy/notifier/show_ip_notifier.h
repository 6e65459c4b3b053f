#pragma once

#include "state/providers.h"

#include <chrono>

namespace zelno {

// Whether the exit IP shows in clear. Starts hidden; a viewer that comes back within 20 s finds the last choice.
class ShowIpNotifier final : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }
    void set(bool shown) { setState(shown); }
};

inline const auto showIpProvider =
    NotifierProvider<ShowIpNotifier>("showIpProvider").autoDispose().disposeDelay(std::chrono::seconds(20));

} // namespace zelno
