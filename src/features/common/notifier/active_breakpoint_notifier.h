#pragma once

#include "features/common/model/breakpoint.h"
#include "state/providers.h"

#include <optional>

namespace zelno {

// The window's layout class; none until the root component has laid out its first frame.
class ActiveBreakpointNotifier final : public Notifier<std::optional<Breakpoints>> {
public:
    std::optional<Breakpoints> build(Ref& ref) override;
    // Changes the state only for another class, so watchers are not woken by a resize within one class.
    void update(Breakpoints breakpoint);
};

inline const auto activeBreakpointNotifierProvider =
    NotifierProvider<ActiveBreakpointNotifier>("activeBreakpointNotifierProvider");

// Whether the layout is mobile; none while the class is not known yet.
inline const auto isMobileBreakpointProvider =
    Provider<std::optional<bool>>("isMobileBreakpointProvider", [](Ref& ref) -> std::optional<bool> {
        const auto active = ref.watch(activeBreakpointNotifierProvider);
        if (!active)
            return std::nullopt;
        return *active == Breakpoints::mobile;
    }).autoDispose();

} // namespace zelno
